#!/usr/bin/env node
// Opening the point-of-sale desk on a large database, in Chromium against the
// real executable: 5,000 customers and 10,000 active orders.
//
// Reports, beside the commands' own time over HTTP (the desk's loading chain,
// get_customers -> get_services -> get_users -> get_active_orders):
//   - open: from the menu click until the active list shows its rows;
//   - keystroke: one character typed into the customer search until the
//     dropdown has been drawn (median and worst of 20).
// Goals: open <= 1.5 x the commands' time; a keystroke under 50 ms.
//
// The commands' time is also taken fetched and parsed inside the page: the
// floor the opening is held to, since Chromium's own receiving of the 2.4 MB
// active list is no part of the screen.
//
// Usage: node bench/pos_desk/run.mjs   (BROVAN_EXECUTABLE, default build/brovantelsima)
// BENCH_DETAIL=1 also opens the desk once more under Chromium's profiler and
// prints where that opening spent its time.

import { launchChromium, startApp, startXvfb } from "../../tests/e2e/pages/lib/harness.mjs";
import { call, chainOverHttp, keystrokeTime, leaveDesk, logInAsAdmin, median, ms, openings, runs } from "../lib/desk.mjs";
import { explainOpen } from "../lib/profile.mjs";

const CUSTOMERS = Number(process.env.BENCH_CUSTOMERS ?? 5000);
const ORDERS = Number(process.env.BENCH_ORDERS ?? 10000);

const xvfb = await startXvfb();
const app = await startApp(xvfb.display);
const browser = await launchChromium();
try {
  const seedStart = Date.now();
  const customerIds = [];
  for (let i = 0; i < CUSTOMERS; i += 16) {
    const batch = [];
    for (let j = i; j < Math.min(CUSTOMERS, i + 16); j++) {
      batch.push(call(app, "create_customer", { name: `Mijoz ${j} ${["Ali", "Vali", "Gulnora", "Sardor"][j % 4]}`, phone: `+99890${String(1000000 + j).slice(-7)}`, address: "", notes: "" }));
    }
    for (const reply of await Promise.all(batch)) customerIds.push(reply.data);
  }
  for (let i = 0; i < ORDERS; i += 16) {
    const batch = [];
    for (let j = i; j < Math.min(ORDERS, i + 16); j++) {
      batch.push(
        call(app, "create_order", {
          customerId: customerIds[j % customerIds.length],
          items: [{ service_id: 1 + (j % 10), quantity: 1 + (j % 3), price: 500 * (1 + (j % 7)), unit: "dona" }],
          deadline: null,
          designerId: null,
          taskDescription: j % 5 === 0 ? `Vazifa ${j}\nikkinchi qator` : null,
          paymentType: "naqd",
          debtDeadline: null,
          initialPayment: 0,
        }),
      );
    }
    await Promise.all(batch);
  }
  console.log(`seeded ${CUSTOMERS} customers and ${ORDERS} orders in ${((Date.now() - seedStart) / 1000).toFixed(1)} s`);

  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await logInAsAdmin(page, app.origin);
  await page.locator("tr[data-order-id]").first().waitFor({ timeout: 60_000 });

  const { opens, inPage } = await openings(page, "orders", 7);
  const rowsInPage = await page.locator("tr[data-order-id]").count();

  await page.getByTestId("customer-picker").locator("input").first().click();
  const keys = [];
  let typed = "";
  for (const ch of "mijoz 12345 ali 99090".slice(0, 20)) keys.push(await keystrokeTime(page, (typed += ch)));

  const overHttp = await chainOverHttp(app, 5);
  const open = median(opens);
  console.log(`commands (loading chain over HTTP)  ${ms(median(overHttp))}  (runs: ${runs(overHttp)})`);
  console.log(`open desk, click to rows shown      ${ms(open)}  (runs: ${runs(opens)})`);
  console.log(`commands fetched and parsed in the page ${ms(median(inPage))}  (runs: ${runs(inPage)})`);
  console.log(
    `  ratio ${(open / median(overHttp)).toFixed(2)} x the commands over HTTP, ${(open / median(inPage)).toFixed(2)} x the same in the page (goal <= 1.5); ${rowsInPage} of ${ORDERS} rows in the page`,
  );
  console.log(`keystroke in customer search        median ${ms(median(keys))}, worst ${ms(Math.max(...keys))} (goal < 50 ms)`);
  if (process.env.BENCH_DETAIL) {
    await leaveDesk(page);
    await explainOpen(page, "orders", leaveDesk);
  }
  await context.close();
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}
