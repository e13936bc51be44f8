#!/usr/bin/env node
// Opening the order desks on a large shop: 5,000 customers and 10,000 active
// orders, in Chromium against the real executable (pages through HTTP, as a
// user gets them). For each desk it reports, as medians of several runs:
//   - the commands' own time: the desk's loading chain (get_customers,
//     get_services, get_users, then get_active_orders) sent from here;
//   - open: from the menu click until the first order row is in the page;
//   - keystroke: one character typed into the customer search until the
//     next frame.
// Goals: open at most 1.5x the commands' time; a keystroke under 50 ms.
//
// Usage: node bench/desk_open/measure.mjs [tab ...]   (default: orders corporate dealers)
// Needs the build (build/brovantelsima), sqlite3, Xvfb, /usr/bin/chromium
// and `npm ci` in tests/e2e/pages (for playwright-core).

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import {
  adminPassword,
  launchChromium,
  startApp,
  startRateFeed,
  startXvfb,
} from "../../tests/e2e/pages/lib/harness.mjs";

const CUSTOMERS = 5000;
const ORDERS = 10000;
const RUNS = 5;
const HEADINGS = { orders: "Yangi Buyurtma", corporate: "Yuridik Buyurtmalar", dealers: "Diller Buyurtmalari" };
const tabs = process.argv.length > 2 ? process.argv.slice(2) : Object.keys(HEADINGS);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

/** Fills the database in one transaction, in the shapes the commands write. */
function seed(databaseFile) {
  const sql = [
    "BEGIN;",
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CUSTOMERS})
     INSERT INTO customers (name, phone, address) SELECT 'Mijoz ' || i, '+99890' || printf('%07d', i), '' FROM n;`,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ORDERS})
     INSERT INTO orders (customer_id, total_amount, paid_amount, debt_amount, status, task_description, created_at, currency)
     SELECT (i % ${CUSTOMERS}) + 1, 100000 + i, 0, 100000 + i,
            CASE i % 3 WHEN 0 THEN 'Yangi' WHEN 1 THEN 'To''lov kutilmoqda' ELSE 'pechatda' END,
            CASE WHEN i % 5 = 0 THEN 'Banner ' || i ELSE NULL END,
            datetime('2026-01-01', '+' || i || ' minutes'),
            CASE WHEN i % 4 = 0 THEN 'USD' ELSE 'UZS' END
     FROM n;`,
    "COMMIT;",
  ].join("\n");
  execFileSync("sqlite3", [databaseFile], { input: sql });
}

async function commandsTime(app) {
  const times = [];
  for (let run = 0; run < RUNS; run++) {
    const start = performance.now();
    for (const command of ["get_customers", "get_services", "get_users", "get_active_orders"]) {
      const reply = await app.rpc(command);
      if (reply.success !== true) throw new Error(`${command}: ${reply.error}`);
    }
    times.push(performance.now() - start);
  }
  return median(times);
}

/** Menu click to the first order row, measured inside the page. */
function openTime(page, tab) {
  return page.evaluate(
    (id) =>
      new Promise((resolve) => {
        const start = performance.now();
        document.querySelector(`nav [data-tab="${id}"]`).click();
        const check = () =>
          document.querySelector('[data-testid="active-orders"] [data-order-id]')
            ? resolve(performance.now() - start)
            : requestAnimationFrame(check);
        check();
      }),
    tab,
  );
}

/** One character into the picker's search field, until the frame after React's update. */
function keystrokeTime(page, text) {
  return page.evaluate(
    (value) =>
      new Promise((resolve) => {
        const field = document.querySelector('input[placeholder="Qidirish..."]');
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        const start = performance.now();
        setter.call(field, value);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      }),
    text,
  );
}

const xvfb = await startXvfb();
let app = await startApp(xvfb.display);
const feed = await startRateFeed();
feed.set({ json: [{ Ccy: "USD", Rate: "12850.5" }] });
let browser;
try {
  // The schema exists once the program has answered a command; seed with it stopped.
  await app.rpc("get_users");
  const dataHome = app.dataHome;
  await app.stopKeepingData();
  seed(join(dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite"));
  app = await startApp(xvfb.display, {}, { dataHome });

  console.log(`data: ${CUSTOMERS} customers, ${ORDERS} active orders`);

  browser = await launchChromium();
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await feed.routeFrom(context);
  const page = await context.newPage();
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();

  for (const tab of tabs) {
    const opens = [];
    // The first opening also fetches the screen's code; it is reported apart.
    let first = 0;
    for (let run = 0; run <= RUNS; run++) {
      await page.locator('nav [data-tab="calculator"]').click();
      await page.getByRole("heading", { name: HEADINGS[tab] }).waitFor({ state: "detached" });
      const time = await openTime(page, tab);
      if (run === 0) first = time;
      else opens.push(time);
    }
    await page.getByPlaceholder(/ism yoki raqami orqali izlang/).click();
    const keys = [];
    for (let run = 0; run < RUNS * 2; run++) keys.push(await keystrokeTime(page, `Mijoz ${run + 1}`));
    const open = median(opens);
    // Measured beside each desk's runs: the machine's load changes over a run.
    const chain = await commandsTime(app);
    if (process.env.BENCH_DETAIL) {
      await page.evaluate(() => {
        performance.clearResourceTimings();
        window.__long = [];
        new PerformanceObserver((list) => window.__long.push(...list.getEntries().map((e) => Math.round(e.duration)))).observe({
          type: "longtask",
        });
      });
      await page.locator('nav [data-tab="calculator"]').click();
      await openTime(page, tab);
      const network = await page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .filter((e) => e.name.endsWith("/api/rpc"))
          .map((e) => `${(e.responseEnd - e.startTime).toFixed(0)}ms(wait ${(e.responseStart - e.requestStart).toFixed(0)}, body ${(e.responseEnd - e.responseStart).toFixed(0)}, ${e.encodedBodySize}B)`),
      );
      console.log(`  ${tab} network: ${network.join(", ")}; long tasks: ${await page.evaluate(() => window.__long.join(", "))} ms`);
    }
    console.log(
      `${tab}: open ${ms(open)}, commands ${ms(chain)} (${(open / chain).toFixed(2)}x, goal <= 1.5x; first open ${ms(first)}), ` +
        `keystroke ${ms(median(keys))} (worst ${ms(Math.max(...keys))}, goal < 50 ms)`,
    );
  }
} finally {
  await browser?.close();
  await feed.stop();
  await app.stop();
  await xvfb.stop();
}
