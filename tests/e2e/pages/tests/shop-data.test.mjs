// The shared shop fixture loads into the real executable and gives the lists
// what the window tests count on: every status, long quoted names, nine-digit
// sums, open, overdue, closed and hand-made debts, the cash book and salaries.

import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { startApp, startXvfb } from "../lib/harness.mjs";
import { COMPANIES, loadShopData, STAFF, STATUSES } from "../lib/shopData.mjs";

let xvfb;
let app;
let ids;

before(async () => {
  xvfb = await startXvfb();
  app = await startApp(xvfb.display);
  ids = await loadShopData(app, { orders: 12 });
});

after(async () => {
  await app?.stop();
  await xvfb?.stop();
});

it("writes its orders in every status, with the companies' long names and nine-digit totals", async () => {
  for (const name of COMPANIES) assert.ok(name.length >= 40 && name.length <= 60, name);
  const orders = await app.ok("get_active_orders");
  const stored = new Map(orders.map((o) => [o.id, o]));
  for (const status of STATUSES) {
    const order = stored.get(ids.orderOfStatus[status]);
    // The archive's two finished statuses may leave the active list; the others stand in it as written.
    if (order) assert.equal(order.status, status);
    else assert.ok(["Yakunlandi", "Tugatildi"].includes(status), `${status} missing from the active orders`);
  }
  assert.ok(orders.some((o) => COMPANIES.includes(o.customer_name) && o.total_amount >= 100_000_000 && o.total_amount < 1_000_000_000));
});

it("gives the debts screen open, overdue, closed and hand-made rows, and the staff their logins and payments", async () => {
  const debts = await app.ok("get_debts");
  const now = Date.now();
  assert.ok(debts.some((d) => d.status === "faol" && new Date(d.deadline).getTime() < now), "an overdue debt");
  assert.ok(debts.some((d) => d.status === "faol" && new Date(d.deadline).getTime() > now), "a debt still due");
  assert.ok(debts.some((d) => d.status === "yopilgan"), "a closed debt");
  const manual = debts.find((d) => d.status === "Qo'lda kiritilgan");
  assert.equal(manual?.order_id, ids.manualDebtOrder);
  assert.ok(debts.some((d) => d.created_at.startsWith("2023")), "a debt of an earlier year");

  const users = await app.ok("get_users");
  for (const s of STAFF) assert.equal(users.find((u) => u.username === s.username)?.role, s.role);
  const paid = await app.ok("get_employee_payments", { userId: ids.staff.ustanovkachi_jamshid });
  assert.deepEqual(paid.map((p) => p.amount).sort((a, b) => a - b), [1_500_000, 4_500_000]);
  const book = await app.ok("get_expenses", { userId: ids.staff.kassir_dilnoza, role: "admin" });
  assert.ok(book.some((e) => e.amount === 312_450_000));
});
