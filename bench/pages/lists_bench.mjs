#!/usr/bin/env node
// The designer board with 50 designers and 10,000 assigned orders, and the
// customers screen with 20,000 customers, in Chromium against the real
// executable: the time from the menu click until the screen shows its rows,
// beside the time of the screen's own commands over the same HTTP path, and
// the time of one keystroke in the customer search until the list shows it.
// Goals: shown within 1.5x the commands' time; a keystroke under 50 ms.
//
// Usage: node bench/pages/lists_bench.mjs   (after scripts/build and the e2e
// npm ci in tests/e2e/pages; needs Xvfb, /usr/bin/chromium and sqlite3).
// Exits 0 when every goal is met, 1 when one is not.

import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { adminPassword, launchChromium, startApp, startXvfb } from "../../tests/e2e/pages/lib/harness.mjs";
import { printProfile, printTrace, profiled, traced } from "../lib/profile.mjs";

const DESIGNERS = 50;
const ORDERS = 10_000;
const CUSTOMERS = 20_000;
const RUNS = Number(process.env.BENCH_RUNS ?? 9);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function rpc(app, command, payload) {
  const reply = await app.rpc(command, payload);
  if (!reply.success) throw new Error(`${command}: ${reply.error}`);
  return reply.data;
}

// Rows in bulk straight into the database file; what is measured is reading them.
function seed(app, designerIds) {
  const ids = designerIds.join(",");
  const sql = `
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CUSTOMERS})
    INSERT INTO customers (name, phone, address, notes)
      SELECT 'Mijoz ' || i, '+998 90 ' || printf('%07d', i), CASE WHEN i % 3 = 0 THEN 'Chilonzor' END,
             CASE WHEN i % 5 = 0 THEN 'Doimiy mijoz' END FROM n;
    CREATE TEMP TABLE d(k INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER);
    INSERT INTO d(id) SELECT value FROM json_each('[${ids}]');
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ORDERS})
    INSERT INTO orders (customer_id, status, designer_id, task_description, deadline)
      SELECT 1 + (i % ${CUSTOMERS}),
             CASE i % 4 WHEN 0 THEN 'Dizaynerga yuborildi' WHEN 1 THEN 'Dizayn jarayonida'
                        WHEN 2 THEN 'Qayta ishlashga qaytarildi' ELSE 'Tasdiqlash kutilmoqda' END,
             (SELECT id FROM d WHERE k = 1 + (i % ${DESIGNERS})),
             CASE WHEN i % 2 = 0 THEN 'Banner ' || i || char(10) || 'ikki rang' END,
             CASE WHEN i % 3 = 0 THEN '2030-06-20T15:30' END
      FROM n;
    COMMIT;`;
  const file = join(app.dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite");
  const run = spawnSync("sqlite3", ["-bail", file], { input: sql, encoding: "utf8" });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
}

/**
 * Milliseconds the page's own fetch of these commands takes (the commands'
 * time on the user's path), measured from a quiet screen.
 */
async function commandTime(page, commands) {
  await page.locator("nav [data-tab]", { hasText: "Kalkulyator" }).first().click();
  await page.waitForTimeout(200);
  return page.evaluate(async (names) => {
    const t0 = performance.now();
    for (const command of names) {
      const res = await fetch("/api/rpc", {
        method: "POST",
        headers: { "Content-Type": "application/json", "x-company-id": "BENCH" },
        body: JSON.stringify({ command, companyId: "BENCH" }),
      });
      await res.json();
    }
    return performance.now() - t0;
  }, commands);
}

/** Milliseconds from the menu click until `ready` holds in the page. */
async function timeToShown(page, label, ready, arg) {
  await page.locator("nav [data-tab]", { hasText: "Kalkulyator" }).first().click();
  await page.waitForTimeout(200);
  return page.evaluate(
    async ({ label, ready, arg }) => {
      const isReady = new Function("arg", ready);
      const button = [...document.querySelectorAll("nav [data-tab]")].find((b) => b.textContent.includes(label));
      const t0 = performance.now();
      button.click();
      await new Promise((resolve) => {
        const check = () => (isReady(arg) ? resolve() : setTimeout(check, 1));
        check();
      });
      // Until the frame with the rows is painted.
      await new Promise((r) => requestAnimationFrame(() => r()));
      return performance.now() - t0;
    },
    { label, ready, arg },
  );
}

/** Milliseconds from one typed character until the list shows its result. */
function keystroke(page, text, expectedFirstRow) {
  return page.evaluate(
    async ({ text, expectedFirstRow }) => {
      const field = document.querySelector('input[placeholder="Qidirish (ID, Ism, Tel)..."]');
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const firstRow = () => document.querySelector("tbody tr:not([aria-hidden]) td")?.textContent;
      const t0 = performance.now();
      set.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((resolve) => {
        const check = () => (firstRow() === expectedFirstRow ? resolve() : setTimeout(check, 0));
        check();
      });
      await new Promise((r) => requestAnimationFrame(() => r()));
      return performance.now() - t0;
    },
    { text, expectedFirstRow },
  );
}

const xvfb = await startXvfb();
const app = await startApp(xvfb.display);
const browser = await launchChromium();
const results = [];
try {
  const designerIds = [];
  for (let i = 1; i <= DESIGNERS; i++) {
    designerIds.push(await rpc(app, "create_user", { username: `dizayner${i}`, passwordHash: "x", role: "dizayner", baseSalary: 0 }));
  }
  seed(app, designerIds);

  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await context.newPage();
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();

  const boardReady = `return document.querySelectorAll("section[aria-label]").length === arg &&
    document.querySelectorAll("[data-order-id]").length > 0`;
  const customersReady = `return document.querySelector("tbody tr:not([aria-hidden]) td")?.textContent === "#1"`;

  const board = { shown: [], commands: [], direct: [] };
  const customers = { shown: [], commands: [], keys: [], direct: [] };
  const direct = async (names) => {
    const t0 = performance.now();
    for (const name of names) await rpc(app, name);
    return performance.now() - t0;
  };
  for (let run = 0; run < RUNS; run++) {
    board.direct.push(await direct(["get_users", "get_active_orders"]));
    customers.direct.push(await direct(["get_customers"]));
    board.commands.push(await commandTime(page, ["get_users", "get_active_orders"]));
    board.shown.push(await timeToShown(page, "Dizaynerlar", boardReady, DESIGNERS));
    customers.commands.push(await commandTime(page, ["get_customers"]));
    customers.shown.push(await timeToShown(page, "Mijozlar", customersReady));
    // "1999" then "19999": each keystroke filters all 20,000 customers.
    await keystroke(page, "", "#1");
    customers.keys.push(await keystroke(page, "1", "#1"));
    customers.keys.push(await keystroke(page, "19", "#19"));
    customers.keys.push(await keystroke(page, "199", "#199"));
    customers.keys.push(await keystroke(page, "1999", "#1999"));
    customers.keys.push(await keystroke(page, "19999", "#19999"));
  }
  if (process.env.BENCH_DETAIL) {
    // Where one opening of the board spends its time.
    const cdp = await page.context().newCDPSession(page);
    const chain = await traced(page, cdp, () => commandTime(page, ["get_users", "get_active_orders"]));
    console.log(`board: the commands fetched in the page, traced: ${chain.result.toFixed(0)} ms`);
    printTrace(chain.trace);
    const open = await traced(page, cdp, () => timeToShown(page, "Dizaynerlar", boardReady, DESIGNERS));
    const tiles = await page.evaluate(() => document.querySelectorAll("[data-order-id]").length);
    console.log(`board shown, traced: ${open.result.toFixed(0)} ms; ${tiles} tiles drawn`);
    printTrace(open.trace);
    const run = await profiled(cdp, () => timeToShown(page, "Dizaynerlar", boardReady, DESIGNERS));
    console.log(`board shown, profiled: ${run.result.toFixed(0)} ms; JavaScript self time (ms):`);
    printProfile(run.functions);
    await cdp.detach();
  }
  await context.close();

  if (process.env.BENCH_DETAIL) {
    console.log(`board runs: shown ${board.shown.map((t) => t.toFixed(0))}; commands ${board.commands.map((t) => t.toFixed(0))}`);
  }
  const ratio = (s) => median(s.shown) / median(s.commands);
  results.push(
    ["board: commands from Node (get_users + get_active_orders)", median(board.direct), null],
    ["board: commands from the page", median(board.commands), null],
    ["board: menu click to cards shown", median(board.shown), ratio(board) <= 1.5],
    ["board: shown / commands", ratio(board), ratio(board) <= 1.5],
    ["customers: command from Node (get_customers)", median(customers.direct), null],
    ["customers: command from the page", median(customers.commands), null],
    ["customers: menu click to rows shown", median(customers.shown), ratio(customers) <= 1.5],
    ["customers: shown / commands", ratio(customers), ratio(customers) <= 1.5],
    ["customers: one search keystroke (median)", median(customers.keys), median(customers.keys) < 50],
    ["customers: one search keystroke (slowest)", Math.max(...customers.keys), null],
  );
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}

console.log(`${DESIGNERS} designers, ${ORDERS} assigned orders, ${CUSTOMERS} customers; median of ${RUNS} runs`);
for (const [what, value, met] of results) {
  const figure = what.includes("/") ? `${value.toFixed(2)}x` : `${value.toFixed(1)} ms`;
  console.log(`${what.padEnd(58)} ${figure.padStart(10)}${met === null ? "" : met ? "  goal met" : "  GOAL MISSED"}`);
}
process.exit(results.every(([, , met]) => met !== false) ? 0 : 1);
