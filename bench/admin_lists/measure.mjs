#!/usr/bin/env node
// Long lists of the administration screens in Chromium against the real
// executable: the audit screen over 100,000 audit rows and the staff
// history over 10,000 salary payments. For each, the time from the click to
// the frame that shows the first row, beside the time of the command alone
// through the local command service, fetched and parsed by the page and one
// line of its answer put on the screen (and, for reference, fetched by the
// page and by Node). Goal: the screen takes at most 1.5 times the command.
// BENCH_DETAIL=1 also prints each run and traces one opening of the history.
//
// Usage (after scripts/build; takes the e2e lock's ports, so run it under it):
//   flock /tmp/brovan-e2e.lock node bench/admin_lists/measure.mjs [runs]

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { adminPassword, launchChromium, startApp, startXvfb } from "../../tests/e2e/pages/lib/harness.mjs";
import { printTrace, traced } from "../lib/profile.mjs";

const RUNS = Number(process.argv[2] ?? 9);
const GOAL = 1.5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function seed(db) {
  const script = `
import sqlite3, sys
con = sqlite3.connect(sys.argv[1], timeout=30)
con.executemany("INSERT INTO audit_logs (user_id, action, details, created_at) VALUES (?, ?, ?, datetime('now', ?))",
  ((1 if i % 3 == 0 else None, "YANGI BUYURTMA (POS)", f"Buyurtma #{i} yaratildi. Summa: {i * 1000}", f"-{i} seconds") for i in range(100000)))
uid = con.execute("INSERT INTO users (username, password_hash, role, base_salary) VALUES ('uzun_tarix', 'x', 'menejer', 0)").lastrowid
con.executemany("INSERT INTO employee_payments (user_id, amount, payment_type, description) VALUES (?, ?, ?, ?)",
  ((uid, 10000 + i, ("Bo'nak", "Oylik", "Qarz", "Mukofot")[i % 4], f"To'lov {i}" if i % 2 else None) for i in range(10000)))
con.commit()
print(uid)`;
  return Number(execFileSync("python3", ["-c", script, db], { encoding: "utf8" }).trim());
}

const xvfb = await startXvfb();
const app = await startApp(xvfb.display);
const browser = await launchChromium();
try {
  const userId = seed(join(app.dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite"));

  async function commandTime(command, payload) {
    const times = [];
    for (let i = 0; i < RUNS; i++) {
      const start = performance.now();
      const reply = await app.rpc(command, payload);
      // Read the whole answer, as the page does before it can draw.
      if (!reply.success) throw new Error(`${command}: ${reply.error}`);
      times.push(performance.now() - start);
    }
    return median(times);
  }

  const page = await (await browser.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();

  /**
   * Clicks the element matching `openSelector` whose text is `openText` (inside
   * the first element matching `within`, if given); resolves with the
   * milliseconds until the first element matching `shownSelector` is in the
   * document (`inDocument`) and until the frame that draws it is on the screen
   * (`onScreen`), as Element Timing reports its text's paint. The two differ
   * by what the compositor still has to do: a row put in the document waits
   * behind any frame still being drawn, then for its own.
   */
  const shownAfterClick = (openSelector, openText, shownSelector, within = null) =>
    page.evaluate(
      ([openSelector, openText, shownSelector, within]) =>
        new Promise((resolve, reject) => {
          const scopes = within
            ? [...document.querySelectorAll(within.selector)].filter((e) => e.textContent.includes(within.text))
            : [document];
          const target = [...scopes[0].querySelectorAll(openSelector)].find((e) => e.textContent.trim() === openText);
          let inDocument = null;
          // Marked as it is added, before its first paint: Element Timing reports only marked elements.
          const marker = new MutationObserver(() => {
            for (const shown of document.querySelectorAll(`${shownSelector}:not([elementtiming])`)) {
              for (const e of [shown, ...shown.querySelectorAll("*")]) e.setAttribute("elementtiming", "bench-shown");
            }
          });
          const painted = new PerformanceObserver((list) => {
            const times = list.getEntries().filter((e) => e.identifier === "bench-shown").map((e) => e.renderTime);
            if (times.length === 0) return;
            painted.disconnect();
            marker.disconnect();
            clearTimeout(timeout);
            resolve({ inDocument, onScreen: Math.min(...times) - start });
          });
          const timeout = setTimeout(() => reject(new Error(`${shownSelector} was not painted`)), 30_000);
          marker.observe(document.body, { childList: true, subtree: true });
          painted.observe({ type: "element" });
          const start = performance.now();
          target.click();
          const poll = () => {
            if (document.querySelector(shownSelector)) inDocument = performance.now() - start;
            else requestAnimationFrame(poll);
          };
          poll();
        }),
      [openSelector, openText, shownSelector, within],
    );

  // Each opening is paired with one run of the same command fetched and
  // parsed by the page itself, with the browser's own request headers
  // (Accept-Encoding among them), so drifting load hits both alike: what the
  // screen waits for. Then one line of text from it is put on the screen and
  // timed with the same Element Timing: the least any page needs to show the
  // answer, as Chromium takes some 40 ms to present even a frame that adds a
  // word.
  const inPage = (command, payload) =>
    page.evaluate(
      async ([command, payload]) => {
        const start = performance.now();
        const body = payload === null ? { command, companyId: "BENCH" } : { command, payload, companyId: "BENCH" };
        const res = await fetch("/api/rpc", {
          method: "POST",
          headers: { "Content-Type": "application/json", "x-company-id": "BENCH" },
          body: JSON.stringify(body),
        });
        const reply = await res.json();
        const fetched = performance.now() - start;
        const line = document.createElement("p");
        line.setAttribute("elementtiming", "bench-line");
        line.style.cssText = "position: fixed; left: 0; top: 0; z-index: 100000; background: white";
        line.textContent = `${reply.data.length} rows`;
        const shown = await new Promise((resolve, reject) => {
          const timeout = setTimeout(() => reject(new Error("the line was not painted")), 30_000);
          const seen = new PerformanceObserver((list) => {
            const entry = list.getEntries().find((e) => e.identifier === "bench-line");
            if (!entry) return;
            seen.disconnect();
            clearTimeout(timeout);
            resolve(entry.renderTime - start);
          });
          seen.observe({ type: "element" });
          document.body.append(line);
        });
        line.remove();
        return { fetched, shown };
      },
      [command, payload],
    );

  /** Milliseconds from the start of the page's last command request until its milestones. */
  const lastRequest = () =>
    page.evaluate(() => {
      const e = performance.getEntriesByType("resource").filter((entry) => entry.name.endsWith("/api/rpc")).at(-1);
      const since = (t) => t - e.startTime;
      return { sent: since(e.requestStart), firstByte: since(e.responseStart), lastByte: since(e.responseEnd), bytes: e.encodedBodySize };
    });

  const audit = [];
  const auditPage = [];
  for (let i = 0; i < RUNS; i++) {
    await page.locator("nav [data-tab]", { hasText: "Kassa" }).first().click();
    audit.push(await shownAfterClick("nav [data-tab]", "Jurnal", "[data-testid=audit-id]"));
    await page.waitForTimeout(100);
    auditPage.push(await inPage("get_audit_logs", null));
  }
  const auditRows = await page.locator("[data-testid=audit-id]").count();

  await page.locator("nav [data-tab]", { hasText: "Xodimlar" }).first().click();
  const row = page.locator("tr[data-testid=staff-row]", { hasText: "uzun_tarix" });
  await row.waitFor();
  const history = [];
  const historyPage = [];
  let historyRows = 0;
  for (let i = 0; i < RUNS; i++) {
    // A fresh screen each time, so the history dialog starts without the previous list.
    await page.locator("nav [data-tab]", { hasText: "Kassa" }).first().click();
    await page.locator("nav [data-tab]", { hasText: "Xodimlar" }).first().click();
    await row.waitFor();
    history.push(
      await shownAfterClick("button", "Tarix", "[data-testid=payment-row]", { selector: "tr[data-testid=staff-row]", text: "uzun_tarix" }),
    );
    history.at(-1).firstByte = (await lastRequest()).firstByte;
    if (i === RUNS - 1) historyRows = await page.locator("[data-testid=payment-row]").count();
    await page.getByLabel("Yopish").click();
    await page.waitForTimeout(100);
    historyPage.push(await inPage("get_employee_payments", { userId }));
    historyPage.at(-1).firstByte = (await lastRequest()).firstByte;
  }

  if (process.env.BENCH_DETAIL) {
    // Where one opening of the history spends its time.
    const cdp = await page.context().newCDPSession(page);
    await page.locator("nav [data-tab]", { hasText: "Kassa" }).first().click();
    await page.locator("nav [data-tab]", { hasText: "Xodimlar" }).first().click();
    await row.waitFor();
    const open = await traced(page, cdp, () =>
      shownAfterClick("button", "Tarix", "[data-testid=payment-row]", { selector: "tr[data-testid=staff-row]", text: "uzun_tarix" }),
    );
    console.log(`staff history, traced: on screen ${open.result.onScreen.toFixed(0)} ms, in the document ${open.result.inDocument.toFixed(0)} ms`);
    printTrace(open.trace);
    const request = await lastRequest();
    console.log(
      `  the history's request: sent ${request.sent.toFixed(0)}, first byte ${request.firstByte.toFixed(0)}, last byte ${request.lastByte.toFixed(0)} ms, ${request.bytes} B`,
    );
    await page.getByLabel("Yopish").click();
    await cdp.detach();
  }

  const auditCommand = await commandTime("get_audit_logs");
  const historyCommand = await commandTime("get_employee_payments", { userId });
  const medians = (runs) => ({ fetched: median(runs.map((r) => r.fetched)), shown: median(runs.map((r) => r.shown)) });
  const auditInPage = medians(auditPage);
  const historyInPage = medians(historyPage);

  if (process.env.BENCH_DETAIL) {
    for (const [name, runs] of [["audit", audit], ["history", history]]) {
      console.log(`${name} runs: on screen ${runs.map((r) => r.onScreen.toFixed(0))}; in the document ${runs.map((r) => r.inDocument.toFixed(0))}`);
    }
    console.log(`history's first byte: ${history.map((r) => r.firstByte.toFixed(0))}; the page's own: ${historyPage.map((r) => r.firstByte.toFixed(0))}`);
  }
  // The goal is judged against the command as the page itself fetches,
  // parses and shows it: the screen cannot show a row before it has the
  // answer, Chromium takes longer than Node over the same loopback for a
  // large one, and no page's frame reaches the screen sooner than Chromium
  // presents it. The ratio to the fetch alone is printed beside it.
  let met = true;
  const ms = (x) => `${x.toFixed(0).padStart(5)} ms`;
  for (const [name, runs, command, inPageTimes, drawn] of [
    ["audit screen, 100,000 rows", audit, auditCommand, auditInPage, auditRows],
    ["staff history, 10,000 payments", history, historyCommand, historyInPage, historyRows],
  ]) {
    const screen = median(runs.map((r) => r.onScreen));
    const ratio = screen / inPageTimes.shown;
    met &&= ratio <= GOAL;
    console.log(`${name}, ${drawn} rows drawn:`);
    console.log(`  screen on screen ${ms(screen)}, in the document ${ms(median(runs.map((r) => r.inDocument)))}`);
    console.log(
      `  command fetched and shown by the page ${ms(inPageTimes.shown)}, fetched by the page ${ms(inPageTimes.fetched)}, from Node ${ms(command)}`,
    );
    console.log(
      `  ratio ${ratio.toFixed(2)}${ratio <= GOAL ? "" : "  GOAL MISSED"} (${(screen / inPageTimes.fetched).toFixed(2)} to the page's fetch, ${(screen / command).toFixed(2)} to Node's)`,
    );
  }
  console.log(met ? `goal met (at most ${GOAL}x)` : `goal missed (at most ${GOAL}x)`);
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}
