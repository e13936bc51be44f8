// The corporate and dealer desks against the real executable, with a loopback
// stand-in for the exchange-rate feed.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { adminPassword, launchChromium, sleep, startApp, startRateFeed, startXvfb } from "../lib/harness.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");
const PICKER = "-- Korxonani ism yoki raqami orqali izlang --";

let xvfb;
let app;
let feed;
let browser;

const ok = (command, payload) => app.ok(command, payload);

before(async () => {
  xvfb = await startXvfb();
  app = await startApp(xvfb.display);
  feed = await startRateFeed();
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await feed?.stop();
  await app?.stop();
  await xvfb?.stop();
});

/**
 * A signed-in page on one desk. Its feed requests go to the stand-in; the
 * web view's print is counted instead of opened; every command sent is kept.
 */
async function openDesk(t, tab, { username = "admin", password = adminPassword } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  t.after(() => context.close());
  await feed.routeFrom(context);
  await context.addInitScript(() => {
    window.__prints = 0;
    window.print = () => {
      window.__prints += 1;
    };
  });
  const page = await context.newPage();
  const commands = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/api/rpc")) commands.push(JSON.parse(request.postData()));
  });
  const consoleLines = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill(username);
  await page.getByPlaceholder("••••••••").fill(password);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();
  await openTab(page, tab);
  const sent = (name) => commands.filter((c) => c.command === name).map((c) => c.payload);
  return { page, sent, consoleLines };
}

const HEADINGS = { dealers: "Diller Buyurtmalari", corporate: "Yuridik Buyurtmalar", orders: "Yangi Buyurtma" };

async function openTab(page, tab) {
  await page.locator(`nav [data-tab="${tab}"]`).click();
  await page.getByRole("heading", { name: HEADINGS[tab] }).waitFor();
}

/** The web view's own digit grouping, as the page writes amounts. */
const grouped = (page, n) => page.evaluate((v) => v.toLocaleString(), n);

const row = (page, id) => page.locator(`[data-order-id="${id}"]`);

async function pickCustomer(page, phone) {
  await page.getByPlaceholder(PICKER).click();
  await page.getByRole("option").filter({ hasText: phone }).click();
}

async function addGoods(page, name, price, quantity = "1", unit = "dona") {
  await page.getByLabel("Tovar nomi").fill(name);
  await page.getByLabel("Narxi").fill(price);
  await page.getByLabel("Miqdor").fill(quantity);
  await page.getByLabel("O'lchov birligi").selectOption(unit);
  await page.getByRole("button", { name: "Savatchaga qo'shish" }).click();
}

const cartLines = (page) => page.getByTestId("dealer-cart-line").allTextContents();
// A success is a status, an error an alert dialog: both are the result card.
const toast = (page) => page.getByTestId("result-toast");

/** Waits for the toast with this text; `gone` also waits until it has closed itself (it covers the page). */
/** Waits for the result card; with `gone`, until it has closed itself (a success) or been dismissed (an error, which stays). */
async function waitForToast(page, text, { gone = false } = {}) {
  await toast(page).filter({ hasText: text }).waitFor();
  if (!gone) return;
  if ((await toast(page).getAttribute("data-tone")) === "error") await toast(page).getByRole("button", { name: "Yopish" }).click();
  await toast(page).waitFor({ state: "detached" });
}

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The print media as a PDF, its text, and its first page as an image for a person to look at. */
async function printedPdf(page, name) {
  mkdirSync(artifacts, { recursive: true });
  const dir = mkdtempSync(join(tmpdir(), "brovan-pdf-"));
  try {
    const file = join(dir, `${name}.pdf`);
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    execFileSync("pdftoppm", ["-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", file, join(artifacts, name)]);
    return execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe("dealer desk", () => {
  it("converts at the stand-in's rate, merges at one rate, sets the price from the line total, saves in the currency selected and prints template B", async (t) => {
    feed.set({ json: [{ Ccy: "EUR", Rate: "14990.12" }, { Ccy: "USD", Rate: "12850.5" }, { Ccy: "USD", Rate: "1" }] });
    const dealer = await ok("create_customer", { name: "Diler Savdo", phone: "+998901112233", address: "", notes: "" });
    const requestsBefore = feed.requests.length;
    const { page, sent } = await openDesk(t, "dealers");

    await page.getByRole("button", { name: "USD ($)" }).click();
    const rateField = page.getByLabel("Dollor kursi");
    await page.waitForFunction(() => document.querySelector('[aria-label="Dollor kursi"]')?.value === "12850.5");
    assert.equal(await page.getByTestId("rate-fallback").count(), 0, "the day's rate is not called a fallback");
    assert.equal(feed.requests.length, requestsBefore + 1, "one feed request per opening");
    assert.equal(feed.requests.at(-1), "/uz/arkhiv-kursov-valyut/json/");

    // 10 dollars enter at 10 x rate; a second add at the same rate merges.
    await addGoods(page, "Banner", "10");
    await addGoods(page, "Banner", "10", "2");
    assert.deepEqual(await cartLines(page), [
      `Banner${await grouped(page, 128505)} so'm (10 $) x 3 dona${await grouped(page, 385515)} so'm`,
    ]);
    // After a rate change the same dollar price is another so'm price: a second line.
    await rateField.fill("13000");
    await addGoods(page, "Banner", "10");
    assert.equal((await cartLines(page)).length, 2);
    assert.match((await cartLines(page))[1], new RegExp(`^Banner${await grouped(page, 130000)} so'm \\(10 \\$\\) x 1 dona`));

    // The line total: 50000 with quantity 4 sets the price 12500; with the quantity empty nothing changes.
    await page.getByLabel("Tovar nomi").fill("Plyonka");
    await page.getByLabel("Miqdor").fill("4");
    await page.getByLabel("Jami Summa").fill("50000");
    assert.equal(await page.getByLabel("Narxi").inputValue(), "12500");
    await page.getByLabel("Miqdor").fill("");
    await page.getByLabel("Jami Summa").fill("80000");
    assert.equal(await page.getByLabel("Narxi").inputValue(), "12500");
    assert.equal(await page.getByLabel("Jami Summa").inputValue(), "");

    // A rate with decimals: $10.25 at 12 650 is 129 662.5 so'm, entered as 129 663 (half away from zero).
    await rateField.fill("12650");
    await page.getByLabel("Narxi").fill("");
    await addGoods(page, "Stiker", "10.25", "2", "kv.m");
    assert.equal(
      (await cartLines(page))[2],
      `Stiker${await grouped(page, 129663)} so'm (10.25 $) x 2 kv.m${await grouped(page, 259326)} so'm`,
    );
    await pickCustomer(page, "+998901112233");
    await page.getByRole("button", { name: "So'm" }).click();
    await addGoods(page, "Qog'oz", "25000", "2", "kg");
    await page.getByRole("button", { name: "USD ($)" }).click();
    await page.getByRole("button", { name: "Buyurtmani Tasdiqlash" }).click();
    await waitForToast(page, "Diler buyurtmasi yaratildi va ishga tushdi!");
    const id = Number((await toast(page).textContent()).match(/#(\d+)/)[1]);
    assert.deepEqual(sent("create_dealer_order").at(-1), {
      customerId: dealer,
      items: [
        { custom_name: "Banner", quantity: 3, price: 128505, unit: "dona" },
        { custom_name: "Banner", quantity: 1, price: 130000, unit: "dona" },
        { custom_name: "Stiker", quantity: 2, price: 129663, unit: "kv.m" },
        { custom_name: "Qog'oz", quantity: 2, price: 25000, unit: "kg" },
      ],
      currency: "USD",
      deadline: null,
      designerId: null,
      taskDescription: null,
    });
    assert.equal(sent("create_dealer_order").length, 1, "saved at the first try");
    const stored = await ok("get_order_by_id", { orderId: id });
    assert.deepEqual(
      stored.items.map((i) => [i.custom_name, i.quantity, i.price]),
      [
        ["Banner", 3, 128505],
        ["Banner", 1, 130000],
        ["Stiker", 2, 129663],
        ["Qog'oz", 2, 25000],
      ],
    );
    const total = 128505 * 3 + 130000 + 129663 * 2 + 50000;
    assert.equal(stored.total_amount, total);

    // Listed in so'm like every other row, without "$", and marked as a dollar order.
    await row(page, id).waitFor();
    const cells = await row(page, id).locator("td").allTextContents();
    assert.deepEqual(cells.slice(3, 6), [await grouped(page, total), "0", await grouped(page, total)]);
    assert.equal(await row(page, id).getByTestId("currency-mark").textContent(), "USD");
    assert.doesNotMatch(cells.join("|"), /\$/);

    // The saved order's contract, template B: " dona" after every quantity, also the kg line.
    const contract = await printedPdf(page, "dealer-contract");
    assert.match(contract, new RegExp(`Buyurtma ID: #${id}`));
    assert.match(contract, /ID: #\d+ \/ Diler Savdo/);
    assert.match(contract, /Tel: \+998901112233/);
    assert.match(contract, /2 dona/);
    assert.doesNotMatch(contract, /\bkg\b/);
    assert.match(contract, new RegExp(`JAMI SUMMA:\\s+${escapeRegExp(await grouped(page, total))} so'm`));
    assert.equal(await page.evaluate(() => window.__prints), 0, "a save starts no print");

    const posRow = await ok("create_order", { customerId: dealer, items: [{ service_id: 1, quantity: 1, price: 500, unit: "dona" }] });
    await openTab(page, "orders");
    await openTab(page, "dealers");
    await row(page, posRow).waitFor();
    assert.equal(await row(page, posRow).getByTestId("currency-mark").count(), 0, "a so'm order carries no mark");
  });

  it("pays any active order from its row and prints the receipt with blanks for a customer it does not know", async (t) => {
    const known = await ok("create_customer", { name: "Tanish Mijoz", phone: "+998935550001", address: "", notes: "" });
    const services = await ok("get_services");
    const posItems = [{ service_id: services[0].id, quantity: 2, price: 30000, unit: "dona" }];
    const first = await ok("create_order", { customerId: known, items: posItems, paymentType: "nasiya", initialPayment: 0 });
    const { page, sent } = await openDesk(t, "dealers");
    // The active list loads after the customers: once its row is drawn, the customers are in.
    await row(page, first).waitFor();

    // Made after the desk loaded its customers: this row's customer is not in its list.
    const stranger = await ok("create_customer", { name: "Begona Mijoz", phone: "+998935550000", address: "", notes: "" });
    const posOrder = await ok("create_order", { customerId: stranger, items: posItems, paymentType: "nasiya", initialPayment: 0 });
    // A payment reloads the active list only, so the new row comes in without its customer.
    await row(page, first).getByRole("button", { name: "To'lov" }).click();
    await page.getByPlaceholder("Summani kiriting...").fill("1000");
    await page.getByRole("button", { name: "To'lash" }).click();
    await page.waitForFunction(() => window.__prints === 1);
    assert.equal((await ok("get_order_by_id", { orderId: first })).debt_amount, 59000);

    await row(page, posOrder).getByRole("button", { name: "To'lov" }).click();
    await page.getByPlaceholder("Summani kiriting...").fill("60000");
    await page.getByRole("button", { name: "To'lash" }).click();
    await page.waitForFunction(() => window.__prints === 2);
    assert.deepEqual(sent("add_payment").at(-1), { orderId: posOrder, amount: 60000, paymentType: "Naqd" });
    assert.equal((await ok("get_order_by_id", { orderId: posOrder })).debt_amount, 0);
    const receipt = await printedPdf(page, "dealer-receipt");
    assert.match(receipt, new RegExp(`Buyurtma ID: #${posOrder}`));
    assert.match(receipt, /ID: # \/ Mijoz/);
    assert.match(receipt, /Tel: Mavjud emas/);
    assert.doesNotMatch(receipt, /Begona/);
  });

  it("keeps 12800 and a working desk whatever the feed answers: down, HTML, a huge body, no USD, a bad Rate", async (t) => {
    // One signed-in page; each reopening of the desk reads the feed once more.
    const { page, consoleLines } = await openDesk(t, "orders");
    for (const [name, answer, reported] of [
      ["is down", { down: true }, true],
      ["answers HTML", { text: "<html><body>502 Bad Gateway</body></html>" }, true],
      ["answers a huge body", { bytes: 8 * 1024 * 1024 }, true],
      ["lists no USD", { json: [{ Ccy: "EUR", Rate: "14990.12" }, { Ccy: "usd", Rate: "12900" }] }, false],
      ["gives a Rate that is text", { json: [{ Ccy: "USD", Rate: "kurs yo'q" }] }, false],
      ["gives a zero Rate", { json: [{ Ccy: "USD", Rate: "0" }] }, false],
      ["gives a negative Rate", { json: [{ Ccy: "USD", Rate: -12850 }] }, false],
    ]) {
      feed.set(answer);
      const requests = feed.requests.length;
      const lines = consoleLines.length;
      await openTab(page, "orders");
      await openTab(page, "dealers");
      for (let i = 0; i < 100 && feed.requests.length === requests; i++) await sleep(50);
      assert.equal(feed.requests.length, requests + 1, name);
      // Let the reply reach the page (the huge one is cut at 1 MiB).
      await sleep(400);
      await page.getByRole("button", { name: "USD ($)" }).click();
      assert.equal(await page.getByLabel("Dollor kursi").inputValue(), "12800", name);
      assert.equal(await page.getByTestId("rate-fallback").textContent(), "Zaxira kurs: bugungi kurs olinmadi, tekshiring", name);
      await addGoods(page, "Banner", "10");
      assert.match((await cartLines(page))[0], new RegExp(`^Banner${await grouped(page, 128000)} so'm`), name);
      const logged = consoleLines.slice(lines).some((l) => l.startsWith("Failed to fetch exchange rate"));
      assert.equal(logged, reported, `${name}: ${consoleLines.slice(lines).join("\n")}`);
    }
  });
});

describe("corporate desk", () => {
  it("approves an order on perechisleniya with one Perechisleniya payment of its whole debt, for the admin only", async (t) => {
    const company = await ok("create_customer", { name: "Alfa MChJ", phone: "+998712000001", address: "", notes: "" });
    const services = await ok("get_services");
    const item = { service_id: services[0].id, quantity: 3, price: 150000, unit: "dona" };
    const awaiting = await ok("create_corporate_order", { customerId: company, items: [item], paymentType: "perechisleniya" });
    const fresh = await ok("create_corporate_order", { customerId: company, items: [item], paymentType: "naqd" });
    const pos = await ok("create_order", { customerId: company, items: [item], paymentType: "nasiya", initialPayment: 50000 });
    const summaryBefore = await ok("get_payments_summary");
    const transfersBefore = summaryBefore.find((s) => s.payment_type === "Perechisleniya")?.total_amount ?? 0;

    // A user who is not the administrator never sees the approval.
    await ok("create_user", { username: "e2e_menejer", passwordHash: "parol123", role: "menejer", baseSalary: 0 });
    const staff = await openDesk(t, "corporate", { username: "e2e_menejer", password: "parol123" });
    await row(staff.page, awaiting).waitFor();
    assert.equal(await staff.page.getByRole("button", { name: "Tasdiqlash", exact: true }).count(), 0);
    assert.equal(await row(staff.page, awaiting).getByRole("button", { name: "To'lov" }).count(), 1);

    const { page, sent } = await openDesk(t, "corporate");
    await row(page, awaiting).waitFor();
    // Every active order is listed, the point-of-sale one included; approval only on "To'lov kutilmoqda".
    const approve = (id) => row(page, id).getByRole("button", { name: "Tasdiqlash", exact: true });
    assert.equal(await approve(awaiting).count(), 1);
    assert.equal(await approve(fresh).count(), 0);
    assert.equal(await approve(pos).count(), 1);
    assert.equal(await approve(awaiting).getAttribute("title"), "To'lovni avtomatik yopish va ishga tushirish");

    // Cancel sends nothing.
    page.once("dialog", (dialog) => dialog.dismiss());
    await approve(awaiting).click();
    await sleep(300);
    assert.equal(sent("process_corporate_payment").length, 0);

    let question = "";
    page.once("dialog", (dialog) => {
      question = dialog.message();
      void dialog.accept();
    });
    await approve(awaiting).click();
    await waitForToast(page, "Buyurtma tasdiqlandi va qarz yopildi!", { gone: true });
    assert.equal(question, "Ushbu yuridik buyurtmani tasdiqlab, ishga tushirmoqchimisiz?");
    assert.deepEqual(sent("process_corporate_payment"), [{ orderId: awaiting, amount: 450000, paymentType: "Perechisleniya" }]);

    const detail = await ok("get_order_by_id", { orderId: awaiting });
    assert.equal(detail.status, "Yangi");
    assert.equal(detail.paid_amount, 450000);
    assert.equal(detail.debt_amount, 0);
    const transfers = (await ok("get_payments_summary")).find((s) => s.payment_type === "Perechisleniya").total_amount;
    assert.equal(transfers - transfersBefore, 450000);
    // The list reloaded: the row is "Yangi" now, without approval or payment.
    await row(page, awaiting).getByText("Yangi", { exact: true }).waitFor();
    assert.equal(await approve(awaiting).count(), 0);
    assert.equal(await row(page, awaiting).getByRole("button", { name: "To'lov" }).count(), 0);

    // A fraction of a so'm is refused where it stands; one so'm over the debt is refused in the dialog; an equal one is sent.
    await row(page, pos).getByRole("button", { name: "To'lov" }).click();
    const amount = page.getByPlaceholder("Summani kiriting...");
    await amount.fill("400000.5");
    assert.equal(await page.getByRole("dialog").getByTestId("amount-problem").textContent(), "Butun so'm kiriting, kasrsiz");
    assert.equal(await page.getByRole("button", { name: "To'lash" }).isDisabled(), true);
    await amount.press("Enter");
    await amount.fill("400 001");
    await page.getByRole("button", { name: "To'lash" }).click();
    await waitForToast(page, "To'lov summasi qarzdorlikdan oshib ketmasligi kerak!", { gone: true });
    assert.equal(sent("add_payment").length, 0);
    await amount.fill("400 000 so'm");
    await page.getByRole("button", { name: "To'lash" }).click();
    await page.waitForFunction(() => window.__prints === 1);
    assert.deepEqual(sent("add_payment"), [{ orderId: pos, amount: 400000, paymentType: "Naqd" }]);
    assert.equal((await ok("get_order_by_id", { orderId: pos })).debt_amount, 0);

    // The receipt: the corporate contract with only the total row.
    const receipt = await printedPdf(page, "corporate-receipt");
    assert.match(receipt, /Alfa MChJ/);
    assert.match(receipt, /JAMI SUMMA:/);
    assert.doesNotMatch(receipt, /TO'LANDI:/);
  });

  it("saves an order from the desk with the unit after the quantity and lists its Jami in plain digits", async (t) => {
    await ok("create_customer", { name: "Beta Group", phone: "+998712000002", address: "", notes: "" });
    const { page, sent } = await openDesk(t, "corporate");
    await pickCustomer(page, "+998712000002");
    const services = await ok("get_services");
    await page.getByLabel("Xizmat nomi").fill(services[0].name);
    await page.getByLabel("Miqdor").fill("2.5");
    await page.getByLabel("O'lchov birligi").selectOption("kv.m");
    await page.getByRole("button", { name: "Savatchaga qo'shish" }).click();
    await page.getByTestId("cart").getByText("2.5 kv.m").waitFor();
    await page.getByRole("button", { name: "Buyurtmani Tasdiqlash" }).click();
    await waitForToast(page, "Yuridik buyurtma yaratildi va ishga tushdi!");
    const [args] = sent("create_corporate_order");
    assert.deepEqual(args.items, [{ service_id: services[0].id, quantity: 2.5, price: services[0].price, unit: "kv.m" }]);
    assert.equal(args.paymentType, "naqd");
    const id = Number((await toast(page).textContent()).match(/#(\d+)/)[1]);
    await row(page, id).waitFor();
    const total = Math.trunc(2.5) * services[0].price;
    assert.equal((await row(page, id).locator("td").nth(3).textContent()), await grouped(page, total));
  });
});
