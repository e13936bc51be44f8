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
// Usage: node bench/pos_desk/run.mjs   (BROVAN_EXECUTABLE, default build/brovantelsima)

import { adminPassword, launchChromium, startApp, startXvfb } from "../../tests/e2e/pages/lib/harness.mjs";

const CUSTOMERS = Number(process.env.BENCH_CUSTOMERS ?? 5000);
const ORDERS = Number(process.env.BENCH_ORDERS ?? 10000);

// A kept-alive connection that the server has closed meanwhile resets on reuse; seeding tries again.
async function call(app, command, payload) {
  for (let attempt = 1; ; attempt++) {
    try {
      const reply = await app.rpc(command, payload);
      if (!reply.success) throw new Error(`${command}: ${reply.error}`);
      return reply;
    } catch (error) {
      if (attempt === 3 || error?.cause?.code !== "ECONNRESET") throw error;
    }
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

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

  // The commands' own time, one after the other as the desk sends them.
  const chain = [];
  for (let run = 0; run < 5; run++) {
    const t0 = performance.now();
    for (const command of ["get_customers", "get_services", "get_users", "get_active_orders"]) await call(app, command);
    chain.push(performance.now() - t0);
  }
  const commands = median(chain);

  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.locator("tr[data-order-id]").first().waitFor({ timeout: 60_000 });

  const opens = [];
  for (let run = 0; run < 5; run++) {
    await page.locator('[data-tab="calculator"]').click();
    // Another screen first, so the desk is opened afresh each time.
    await page.locator("tr[data-order-id]").first().waitFor({ state: "detached" });
    opens.push(
      await page.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now();
            document.querySelector('[data-tab="orders"]').click();
            const check = () => {
              if (document.querySelector("tr[data-order-id]")) requestAnimationFrame(() => resolve(performance.now() - t0));
              else setTimeout(check, 1);
            };
            check();
          }),
      ),
    );
  }
  const rowsInPage = await page.locator("tr[data-order-id]").count();

  // The same chain fetched, read and parsed by the page itself: Chromium's
  // own cost of receiving the 2.4 MB active list (about 80 ms here, against
  // a few ms for Node or curl from the same server) is no part of the screen.
  const inPage = [];
  for (let run = 0; run < 5; run++) {
    inPage.push(
      await page.evaluate(async () => {
        const t0 = performance.now();
        for (const command of ["get_customers", "get_services", "get_users", "get_active_orders"]) {
          const res = await fetch("/api/rpc", {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ command, payload: {} }),
          });
          JSON.parse(await res.text());
        }
        return performance.now() - t0;
      }),
    );
  }
  const commandsInPage = median(inPage);

  await page.getByTestId("customer-picker").locator("input").first().click();
  const keys = [];
  for (const ch of "mijoz 12345 ali 99090".slice(0, 20)) {
    keys.push(
      await page.evaluate(
        (c) =>
          new Promise((resolve) => {
            const input = document.querySelector('[data-testid="customer-picker"] input[placeholder="Qidirish..."]');
            const t0 = performance.now();
            const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
            setter.call(input, input.value + c);
            input.dispatchEvent(new Event("input", { bubbles: true }));
            // Drawn: the frame after React has committed the new list.
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
          }),
        ch,
      ),
    );
  }

  const open = median(opens);
  console.log(`commands (loading chain over HTTP)  ${ms(commands)}  (runs: ${chain.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`open desk, click to rows shown      ${ms(open)}  (runs: ${opens.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`commands fetched and parsed in the page ${ms(commandsInPage)}  (runs: ${inPage.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(`  ratio ${(open / commands).toFixed(2)} x the commands over HTTP, ${(open / commandsInPage).toFixed(2)} x the same in the page (goal <= 1.5); ${rowsInPage} of ${ORDERS} rows in the page`);
  console.log(`keystroke in customer search        median ${ms(median(keys))}, worst ${ms(Math.max(...keys))} (goal < 50 ms)`);
  await context.close();
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}
