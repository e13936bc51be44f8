// The point-of-sale desk against the real executable: one admin session walks
// the order, the payment panel, the row actions and the printed contract; a
// second session checks what a cashier may do.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  adminPassword,
  launchChromium,
  sleep,
  startApp,
  startOrderSyncService,
  startSyncServiceA,
  startXvfb,
} from "../lib/harness.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

let xvfb;
let app;
let sync;
let orderSync;
let browser;
let page;
const sent = [];
const ids = {};

async function ok(promise) {
  const reply = await promise;
  assert.equal(reply.success, true, JSON.stringify(reply));
  return reply.data;
}

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  xvfb = await startXvfb();
  sync = await startSyncServiceA();
  orderSync = await startOrderSyncService();
  app = await startApp(xvfb.display, { BROVAN_SYNC_SERVICE_URL: orderSync.url });
  sync.keepTo(app.origin);
  browser = await launchChromium();
  ids.ali = await ok(app.rpc("create_customer", { name: "Ali Valiyev", phone: "+998901112233", address: "", notes: "" }));
  ids.bekzod = await ok(app.rpc("create_customer", { name: "Bekzod Karimov", phone: "+998935554466", address: "", notes: "" }));
  ids.designer = await ok(app.rpc("create_user", { username: "dilnoza", passwordHash: "dizayn-7", role: "dizayner", baseSalary: 0, telegramId: "5551234" }));
  await ok(app.rpc("create_user", { username: "kassir1", passwordHash: "kassa-7", role: "kassir", baseSalary: 0 }));

  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  context.setDefaultTimeout(10_000);
  page = await context.newPage();
  // The web view's print dialog is the window's business; here each call is counted.
  await page.addInitScript(() => {
    window.__prints = 0;
    window.print = () => {
      window.__prints += 1;
    };
  });
  page.on("request", (request) => {
    if (request.url().endsWith("/api/rpc")) sent.push(JSON.parse(request.postData()));
  });
  const connected = sync.connections();
  await page.goto(app.origin + "/");
  await sync.waitForConnection(connected);
  await signIn(page, "admin", adminPassword);
  await page.getByText("Yangi Buyurtma").waitFor();
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await orderSync?.stop();
  await sync?.stop();
  await xvfb?.stop();
});

async function signIn(p, username, password) {
  await p.getByPlaceholder("Loginni kiriting").fill(username);
  await p.getByPlaceholder("••••••••").fill(password);
  await p.locator('button[type="submit"]').click();
}

const payloads = (command) => sent.filter((r) => r.command === command).map((r) => r.payload);
const last = (command) => payloads(command).at(-1);
const count = (command) => payloads(command).length;
const toast = () => page.getByTestId("result-toast");
const row = (id) => page.locator(`tr[data-order-id="${id}"]`);
const panel = () => page.getByTestId("payment-panel");

async function until(what, predicate, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/** A success card closes itself; an error stays until it is dismissed. */
async function closeToast() {
  if ((await toast().getAttribute("data-tone")) === "error") await toast().getByRole("button", { name: "Yopish" }).click();
  await toast().waitFor({ state: "detached", timeout: 5000 });
}

async function pickCustomer(fragment, name) {
  await page.getByTestId("customer-picker").locator("input").first().click();
  await page.getByTestId("customer-picker").getByPlaceholder("Qidirish...").fill(fragment);
  await page.getByRole("option", { name }).click();
}

async function addLine(name, price, quantity, unit = "dona") {
  await page.getByLabel("Xizmat nomi").fill(name);
  if (price !== null) await page.getByLabel("Narxi").fill(price);
  await page.getByLabel("Miqdor").fill(quantity);
  await page.getByLabel("O'lchov birligi").selectOption(unit);
  await page.getByText("Savatchaga qo'shish").click();
}

const cartRows = () =>
  page.getByTestId("cart").locator("tbody tr").evaluateAll((trs) =>
    trs.map((tr) => Array.from(tr.children).slice(0, 4).map((td) => td.textContent)),
  );

async function save() {
  const before = count("create_order");
  await page.getByText("Buyurtmani Tasdiqlash").click();
  await toast().waitFor();
  const text = await toast().textContent();
  const id = before < count("create_order") && /#(\d+)/.exec(text)?.[1];
  return { text, id: id ? Number(id) : null };
}

describe("point-of-sale desk", () => {
  it("takes a walk-in order: phone fragment, merged repeat, untruncated total, created then assigned", async () => {
    await pickCustomer("5554", "Bekzod Karimov");
    await addLine("A3 Rangli nusxa", null, "0.5");
    await addLine("A4 Oq-qora nusxa", null, "1");
    await addLine("A4 Oq-qora nusxa", null, "2");
    assert.deepEqual(await cartRows(), [
      ["A3 Rangli nusxa", "3,000 so'm", "0.5", "1,500 so'm"],
      ["A4 Oq-qora nusxa", "500 so'm", "3", "1,500 so'm"],
    ]);
    assert.equal(await page.getByTestId("cart-total").textContent(), "3,000 so'm");
    await page.getByLabel("Dizaynerga biriktirish (ixtiyoriy)").selectOption(String(ids.designer));
    await page.getByLabel("Vazifa tavsifi (Dizayner uchun)").fill("Logo dizayni\nqizil fonda");
    const { text, id } = await save();
    assert.ok(id, text);
    ids.walkIn = id;
    assert.ok(text.startsWith("Buyurtma yaratildi va ishga tushdi!"), text);
    assert.ok(text.endsWith("Muvaffaqiyatli saqlandi. Oyna o'z-o'zidan yopiladi."), text);

    const order = sent.map((r) => r.command).filter((c) => c === "create_order" || c === "assign_to_designer");
    assert.deepEqual(order, ["create_order", "assign_to_designer"]);
    assert.deepEqual(last("assign_to_designer"), { orderId: id, designerId: ids.designer });
    await row(id).waitFor();
    assert.match(await row(id).textContent(), /Bekzod Karimov📝 Logo dizayni\nqizil fonda/);

    const detail = await ok(app.rpc("get_order_by_id", { orderId: id }));
    assert.deepEqual(
      detail.items.map(({ service_id, quantity, price, unit }) => ({ service_id, quantity, price, unit })),
      [
        { service_id: 4, quantity: 0.5, price: 3000, unit: "dona" },
        { service_id: 1, quantity: 3, price: 500, unit: "dona" },
      ],
    );
    assert.equal(detail.designer_id, ids.designer);
    assert.equal(detail.status, "Dizaynerga yuborildi");
    const post = await until("the assignment post", () => orderSync.posts.find((p) => p.body?.id === id));
    assert.equal(post.method, "POST");
    assert.equal(post.path, "/api/sync_order");
    assert.ok(JSON.stringify(post.body).includes("5551234"), JSON.stringify(post.body));

    assert.equal(await panel().getByPlaceholder("Masalan: 1024").inputValue(), String(id));
    assert.equal(await panel().getByPlaceholder("0", { exact: true }).inputValue(), "3000");
    assert.deepEqual(await cartRows(), [["Savatcha bo'sh"]]);
    await closeToast();
  });

  it("enters typed names that are not listed (letter case counts) at the typed price; a negative price or quantity 0 adds nothing", async () => {
    const creates = count("create_service");
    await addLine("Vizitka maxsus", "7000", "1");
    await addLine("a3 rangli nusxa", "2500", "2", "kv.m");
    await until("two lines", async () => (await cartRows()).length === 2);
    await addLine("Stiker", "-5", "1");
    await addLine("Stiker", "100", "0");
    await sleep(300);
    assert.deepEqual(await cartRows(), [
      ["Vizitka maxsus", "7,000 so'm", "1", "7,000 so'm"],
      ["a3 rangli nusxa", "2,500 so'm", "2", "5,000 so'm"],
    ]);
    assert.deepEqual(payloads("create_service").slice(creates), [
      { name: "Vizitka maxsus", price: 7000 },
      { name: "a3 rangli nusxa", price: 2500 },
    ]);
    const services = await ok(app.rpc("get_services"));
    assert.ok(services.some((s) => s.name === "Vizitka maxsus" && s.price === 7000));
    assert.ok(services.some((s) => s.name === "a3 rangli nusxa" && s.price === 2500));
    assert.ok(services.some((s) => s.name === "A3 Rangli nusxa" && s.price === 3000));
    await page.getByTestId("cart").getByLabel("O'chirish").first().click();
    await page.getByTestId("cart").getByLabel("O'chirish").first().click();
    assert.deepEqual(await cartRows(), [["Savatcha bo'sh"]]);
  });

  it("nasiya with an initial payment and a debt deadline creates the debt; naqd untouched sends 0 and null", async () => {
    await pickCustomer("ali", "Ali Valiyev");
    await addLine("A4 Oq-qora nusxa", null, "10");
    await page.locator("fieldset select").selectOption("nasiya");
    await page.getByLabel("Boshlang'ich to'lov (ixtiyoriy)").fill("2000");
    // Day, month, year, typed as read.
    await page.getByRole("group", { name: "To'lov muddati (Qarz)" }).getByRole("spinbutton").first().click();
    await page.keyboard.type("15012027");
    const credit = await save();
    ids.credit = credit.id;
    assert.deepEqual(
      { paymentType: last("create_order").paymentType, initialPayment: last("create_order").initialPayment, debtDeadline: last("create_order").debtDeadline },
      { paymentType: "nasiya", initialPayment: 2000, debtDeadline: "2027-01-15" },
    );
    const debts = await ok(app.rpc("get_debts"));
    const debt = debts.find((d) => d.order_id === credit.id);
    assert.ok(debt, JSON.stringify(debts));
    assert.equal(debt.amount, 3000);
    assert.equal(debt.deadline, "2027-01-15");
    await closeToast();

    await pickCustomer("ali", "Ali Valiyev");
    await addLine("A4 Oq-qora nusxa", null, "2");
    const cash = await save();
    ids.cash = cash.id;
    assert.deepEqual(last("create_order"), {
      customerId: ids.ali,
      items: [{ service_id: 1, quantity: 2, price: 500, unit: "dona" }],
      deadline: null,
      designerId: null,
      taskDescription: null,
      paymentType: "naqd",
      debtDeadline: null,
      initialPayment: 0,
    });
    assert.equal(count("assign_to_designer"), 1);
    await closeToast();
  });

  it("the payment panel pays #id with grouped digits under the type it shows, refuses 12.5 where it stands, prints the receipt, and keeps a refused payment as typed", async () => {
    await row(ids.credit).waitFor();
    const amount = panel().getByPlaceholder("0", { exact: true });
    await panel().getByPlaceholder("Masalan: 1024").fill(`#${ids.credit}`);
    const payments = count("add_payment");
    await amount.fill("12.5");
    await panel().getByText("To'lovni tasdiqlash").click();
    await amount.press("Enter");
    await sleep(300);
    assert.equal(await panel().getByTestId("amount-problem").textContent(), "Butun so'm kiriting, kasrsiz");
    assert.equal(await amount.getAttribute("aria-invalid"), "true");
    assert.equal(await amount.inputValue(), "12.5");
    assert.equal(count("add_payment"), payments, "a refused amount sends nothing");
    assert.equal(await page.getByRole("alertdialog").count(), 0);

    await amount.fill("1 000 so'm");
    assert.equal(await panel().getByTestId("amount-problem").count(), 0);
    assert.equal(await panel().locator("select").inputValue(), "Naqd");
    const prints = await page.evaluate(() => window.__prints);
    await panel().getByText("To'lovni tasdiqlash").click();
    const box = page.getByRole("alertdialog");
    await box.waitFor();
    assert.equal(await box.locator("p").textContent(), "To'lov muvaffaqiyatli qabul qilindi!");
    assert.deepEqual(last("add_payment"), { orderId: ids.credit, amount: 1000, paymentType: "Naqd" });
    await until("the receipt print", async () => (await page.evaluate(() => window.__prints)) === prints + 1);
    await box.getByText("Yaxshi").click();
    assert.equal(await panel().getByPlaceholder("Masalan: 1024").inputValue(), "");
    const section = await page.locator("#print-section").textContent();
    assert.ok(section.includes("TO'LANDI:3,000 so'm"), section);
    assert.ok(section.includes("QOLDIQ:2,000 so'm"), section);
    await writePdf("pos-receipt");
    const detail = await ok(app.rpc("get_order_by_id", { orderId: ids.credit }));
    assert.equal(detail.paid_amount, 3000);
    const summary = await ok(app.rpc("get_payments_summary"));
    assert.ok(!JSON.stringify(summary).includes("Avans"), JSON.stringify(summary));

    await panel().getByPlaceholder("Masalan: 1024").fill("#99999");
    await panel().getByPlaceholder("0", { exact: true }).fill("500");
    const paymentsBefore = count("add_payment");
    await panel().locator("select").selectOption("Click");
    await panel().getByText("To'lovni tasdiqlash").click();
    await box.waitFor();
    assert.match(await box.locator("p").textContent(), /^Xatolik: Error: .+/);
    await box.getByText("Yaxshi").click();
    assert.equal(await panel().getByPlaceholder("Masalan: 1024").inputValue(), "#99999");
    assert.equal(await panel().getByPlaceholder("0", { exact: true }).inputValue(), "500");
    // The order is looked up for its debt first; no such order, so no payment goes out.
    assert.deepEqual(last("get_order_by_id"), { orderId: 99999 });
    assert.equal(count("add_payment"), paymentsBefore);
    await panel().getByPlaceholder("Masalan: 1024").fill("");
    await panel().getByPlaceholder("0", { exact: true }).fill("");
  });

  it("row actions follow status and role; completion and delete confirm, and a refusal shows its toast", async () => {
    // A new point-of-sale order awaits payment; these three take the statuses under test.
    await ok(app.rpc("update_order_status", { orderId: ids.cash, status: "Yangi", reasonForRework: null, printerId: null }));
    await ok(app.rpc("update_order_status", { orderId: ids.credit, status: "Tasdiqlash kutilmoqda", reasonForRework: null, printerId: null }));
    await ok(app.rpc("update_order_status", { orderId: ids.walkIn, status: "pechatda", reasonForRework: null, printerId: null }));
    sync.io.emit("status_changed", { orderId: ids.walkIn, status: "pechatda" });
    await until("the reloaded list", async () => (await row(ids.walkIn).textContent()).includes("pechatda"));
    const titles = (id) => row(id).locator("button").evaluateAll((bs) => bs.map((b) => b.title));
    const base = ["Shartnomani Pechat Qilish", "Tahrirlash"];
    assert.deepEqual(await titles(ids.cash), [...base, "Pechatga yuborish / Tasdiqlash", "O'chirish"]);
    assert.deepEqual(await titles(ids.credit), [...base, "Pechatga yuborish / Tasdiqlash", "O'chirish"]);
    assert.deepEqual(await titles(ids.walkIn), [...base, "Yakunlash", "O'chirish"]);

    const cashier = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await cashier.goto(app.origin + "/");
    await signIn(cashier, "kassir1", "kassa-7");
    const cashierTitles = (id) => cashier.locator(`tr[data-order-id="${id}"] button`).evaluateAll((bs) => bs.map((b) => b.title));
    await cashier.locator(`tr[data-order-id="${ids.cash}"]`).waitFor();
    assert.deepEqual(await cashierTitles(ids.cash), [...base, "Pechatga yuborish / Tasdiqlash"]);
    assert.deepEqual(await cashierTitles(ids.credit), base);
    assert.deepEqual(await cashierTitles(ids.walkIn), [...base, "Yakunlash"]);
    await cashier.close();

    // One refusal from the service for the completion, then the real command.
    let refusals = 1;
    const refuseOnce = async (route) => {
      const body = JSON.parse(route.request().postData());
      if (body.command !== "update_order_status" || refusals === 0) return route.continue();
      refusals -= 1;
      await route.fulfill({ contentType: "application/json", body: JSON.stringify({ success: false, error: "Sinov: rad etildi" }) });
    };
    await page.route("**/api/rpc", refuseOnce);
    await row(ids.walkIn).getByTitle("Yakunlash").click();
    const dialog = page.getByRole("dialog");
    assert.equal(await dialog.getAttribute("data-look"), "confirm");
    await dialog.getByText("Tasdiqlash").click();
    await toast().waitFor();
    assert.match(await toast().textContent(), /^Xato: Error: Sinov: rad etildi/);
    assert.ok(await dialog.getByText("Ushbu buyurtmani yakunlangan deb belgilaysizmi?").isVisible());
    await closeToast();
    await page.unroute("**/api/rpc", refuseOnce);
    await dialog.getByText("Tasdiqlash").click();
    await until("the completed row", async () => (await row(ids.walkIn).textContent()).includes("Yakunlangan"));
    assert.equal(await page.getByRole("dialog").count(), 0);
    assert.deepEqual(last("update_order_status"), { orderId: ids.walkIn, status: "Yakunlangan", reasonForRework: null, printerId: null });

    const doomed = await ok(app.rpc("create_order", {
      customerId: ids.bekzod, items: [{ service_id: 1, quantity: 1, price: 500, unit: "dona" }], deadline: null, designerId: null,
      taskDescription: null, paymentType: "naqd", debtDeadline: null, initialPayment: 0,
    }));
    sync.io.emit("status_changed", { orderId: doomed, status: "Yangi" });
    await row(doomed).waitFor();
    await row(doomed).getByTitle("O'chirish").click();
    assert.equal(await page.getByRole("dialog").getAttribute("data-look"), "delete");
    assert.ok(await page.getByText("Bu amalni orqaga qaytarib bo'lmaydi!").isVisible());
    await page.getByRole("dialog").getByRole("button", { name: "O'chirish" }).click();
    await row(doomed).waitFor({ state: "detached" });
    assert.deepEqual(last("delete_order"), { id: doomed });
    assert.equal((await app.rpc("get_order_by_id", { orderId: doomed })).success, false);
  });

  it("the edit dialog saves an edited deadline and quantity; a cleared deadline goes as empty text, an untouched missing one as null", async () => {
    await row(ids.cash).getByTitle("Tahrirlash").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText(`Buyurtmani O'zgartirish #${ids.cash}`).waitFor();
    await dialog.getByRole("button", { name: "Saqlash" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(last("update_order").deadline, null);

    await row(ids.cash).getByTitle("Tahrirlash").click();
    // Typed as it is read, each part moving on by itself.
    await dialog.getByRole("spinbutton").first().click();
    await page.keyboard.type("201220261530");
    await dialog.getByLabel("Miqdor").first().fill("4");
    await dialog.getByRole("button", { name: "Saqlash" }).click();
    await dialog.waitFor({ state: "detached" });
    let detail = await ok(app.rpc("get_order_by_id", { orderId: ids.cash }));
    assert.equal(detail.deadline, "2026-12-20T15:30");
    assert.equal(detail.items[0].quantity, 4);
    await until("the new total in the list", async () => (await row(ids.cash).textContent()).includes("2,000 so'm"));

    await row(ids.cash).getByTitle("Tahrirlash").click();
    assert.deepEqual(await dialog.getByRole("spinbutton").allTextContents(), ["20", "12", "2026", "15", "30"]);
    // Backspace takes a digit at a time and walks back from an empty part.
    await dialog.getByRole("spinbutton").last().click();
    for (let i = 0; i < 20; i++) await page.keyboard.press("Backspace");
    assert.equal(await dialog.locator('[role="spinbutton"]:not([data-placeholder])').count(), 0);
    await dialog.getByRole("button", { name: "Saqlash" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(last("update_order").deadline, "");
    detail = await ok(app.rpc("get_order_by_id", { orderId: ids.cash }));
    assert.equal(detail.deadline, "");
  });

  it("a status_changed event reloads the list under an open dialog, which stays as it was; send-to-print without a printer sends null", async () => {
    await row(ids.cash).getByTitle("Pechatga yuborish / Tasdiqlash").click();
    const dialog = page.getByRole("dialog");
    assert.deepEqual(await dialog.locator("select option").allTextContents(), ["-- Pechatchi yo'q --"]);
    await dialog.getByText("+ Yangi pechatchi").click();
    await dialog.getByPlaceholder("Ismi (Username)").fill("pechatchi-ali");

    const loads = count("get_active_orders");
    await ok(app.rpc("update_order_status", { orderId: ids.credit, status: "pechatda", reasonForRework: null, printerId: null }));
    sync.io.emit("status_changed", { orderId: ids.credit, status: "pechatda" });
    await until("the reload", async () => (await row(ids.credit).textContent()).includes("pechatda"));
    assert.equal(count("get_active_orders"), loads + 1);
    assert.equal(await dialog.getByPlaceholder("Ismi (Username)").inputValue(), "pechatchi-ali");
    await dialog.getByText("Bekor qilish").first().click();
    assert.equal(await dialog.locator("select").inputValue(), "");

    await dialog.getByRole("button", { name: "Yuborish" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(last("update_order_status"), { orderId: ids.cash, status: "pechatga_otkazildi", reasonForRework: null, printerId: null });
    await until("the handed-over row", async () => (await row(ids.cash).textContent()).includes("pechatga_otkazildi"));
  });

  it("prints the contract of a saved order: A4, only the print block, every clause, Uzbek month, blanks for a customer not loaded", async () => {
    for (const [when, expected, file] of [
      ["2027-01-05T10:00:00+05:00", '"5" Yanvar 2027-yil', "pos-contract-january"],
      ["2026-12-09T10:00:00+05:00", '"9" Dekabr 2026-yil', "pos-contract-december"],
    ]) {
      await page.clock.setFixedTime(new Date(when));
      await pickCustomer("1122", "Ali Valiyev");
      await addLine("Banner (1 kv.m)", null, "2.5", "kv.m");
      await addLine("A4 Rangli nusxa", null, "1000");
      const prints = await page.evaluate(() => window.__prints);
      const { id } = await save();
      await closeToast();
      assert.equal(await page.evaluate(() => window.__prints), prints, "a save starts no print");
      const section = page.locator("#print-section");
      assert.equal(await section.getByTestId("contract-date").textContent(), expected);
      const text = await section.textContent();
      for (const piece of [
        "Xizmat ko`rsatish shartnomasi № _______",
        "Buyurtmachi: Ali Valiyev (F.I.Sh. / Korxona nomi)",
        "Telefon: +998901112233 ikkinchi tomondan",
        "4.3. Ushbu shartnoma Tomonlar tomonidan imzolangan kundan boshlab kuchga kiradi.",
        "3.1. Buyurtmaning umumiy qiymati 1,587,500 so'm ni tashkil etadi.",
        "1Banner (1 kv.m)2.535,000 so'm87,500 so'm",
        "2A4 Rangli nusxa10001,500 so'm1,500,000 so'm",
        "JAMI SUMMA:1,587,500 so'm",
        "TO'LANDI:0 so'm",
        "QOLDIQ:1,587,500 so'm",
      ]) {
        assert.ok(text.includes(piece), `contract of #${id} has "${piece}"`);
      }
      await writePdf(file);
    }
    await page.clock.resume?.().catch?.(() => {});

    // A customer the desk has not loaded: the receipt prints blanks for it.
    const stranger = await ok(app.rpc("create_customer", { name: "Yangi Mijoz", phone: "+998911111111", address: "", notes: "" }));
    const order = await ok(app.rpc("create_order", {
      customerId: stranger, items: [{ service_id: 1, quantity: 4, price: 500, unit: "dona" }], deadline: null, designerId: null,
      taskDescription: null, paymentType: "naqd", debtDeadline: null, initialPayment: 0,
    }));
    sync.io.emit("status_changed", { orderId: order, status: "Yangi" });
    await row(order).waitFor();
    await panel().getByPlaceholder("Masalan: 1024").fill(String(order));
    await panel().getByPlaceholder("0", { exact: true }).fill("1000");
    await panel().getByText("To'lovni tasdiqlash").click();
    await page.getByRole("alertdialog").getByText("Yaxshi").click();
    const text = await page.locator("#print-section").textContent();
    assert.ok(text.includes("Buyurtmachi: _________________________________ (F.I.Sh. / Korxona nomi)"), text);
    assert.ok(text.includes("Telefon: __________________ ikkinchi"), text);
    assert.ok(text.includes("TO'LANDI:1,000 so'm"), text);
    await writePdf("pos-receipt-unknown-customer");
  });

  it("prints from the list with the items' own titles", async () => {
    const prints = await page.evaluate(() => window.__prints);
    await row(ids.cash).getByTitle("Shartnomani Pechat Qilish").click();
    await until("the print", async () => (await page.evaluate(() => window.__prints)) === prints + 1);
    const text = await page.locator("#print-section").textContent();
    assert.ok(text.includes("1A4 Oq-qora nusxa4500 so'm2,000 so'm"), text);
  });
});

describe("the shell at the window's sizes", () => {
  it("fits the admin menu, the registration card and the empty assistant; the notification panel stays on a phone screen", async () => {
    for (const [width, height] of [[1024, 768], [1280, 800], [390, 800]]) {
      const context = await browser.newContext({ viewport: { width, height } });
      const p = await context.newPage();
      await p.goto(app.origin + "/");
      await p.getByRole("button", { name: "Ro'yxatdan o'tish" }).click();
      await p.getByText("Korxona yoki Sex nomi").waitFor();
      const card = await p.locator("form").evaluate((form) => form.closest(".rounded-3xl").getBoundingClientRect().bottom);
      assert.ok(card <= height, `registration card ends at ${card} in a ${height}-pixel window`);
      await p.getByRole("button", { name: "Kirish" }).first().click();
      await signIn(p, "admin", adminPassword);
      await p.getByText("Yangi Buyurtma").waitFor();

      if (width >= 768) {
        const menu = await p.locator("aside nav").evaluate((nav) => ({
          last: Math.max(...[...nav.querySelectorAll("[data-tab]")].map((b) => b.getBoundingClientRect().bottom)),
          bottom: nav.getBoundingClientRect().bottom,
          scrolls: nav.scrollHeight > nav.clientHeight,
          entries: nav.querySelectorAll("[data-tab]").length,
        }));
        assert.equal(menu.entries, 14);
        assert.ok(menu.last <= menu.bottom && !menu.scrolls, `all 14 entries show at ${width}x${height}: ${JSON.stringify(menu)}`);
      }

      await p.locator("button.fixed.bottom-6").click();
      const chat = p.locator("div.overflow-y-auto", { hasText: "Assalomu alaykum!" });
      assert.equal(await chat.evaluate((el) => el.scrollHeight - el.clientHeight), 0, "the empty assistant has nothing to scroll");

      sync.io.emit("status_changed", { orderId: 7, status: "pechatda" });
      await p.getByTestId("notification-badge").waitFor();
      await p.getByTestId("notification-bell").click();
      const clear = p.getByRole("button", { name: "Tozalash" });
      const gap = await clear.evaluate((b) => {
        const text = b.querySelector("span").firstChild;
        const letters = document.createRange();
        letters.setStart(text, text.data.indexOf("T"));
        letters.setEnd(text, text.data.length);
        return letters.getBoundingClientRect().left - b.querySelector("svg").getBoundingClientRect().right;
      });
      assert.ok(gap >= 2, `the label stands apart from the trash icon (${gap} px)`);
      const panelBox = await p.getByText("Bildirishnomalar").evaluate((h) => h.closest(".overflow-hidden").getBoundingClientRect().toJSON());
      assert.ok(panelBox.left >= 0 && panelBox.right <= width, `notification panel inside the ${width}-pixel screen: ${JSON.stringify(panelBox)}`);
      await p.screenshot({ path: join(artifacts, `shell-${width}x${height}.png`) });
      await context.close();
    }
  });
});

/** Chromium's PDF of the print media; checks what only the print block shows, then keeps the file. */
async function writePdf(name) {
  await page.emulateMedia({ media: "print" });
  const visible = await page.evaluate(() => {
    const shown = (el) => getComputedStyle(el).visibility !== "hidden" && el.getClientRects().length > 0;
    const section = document.getElementById("print-section");
    const outside = Array.from(document.body.querySelectorAll("*")).filter(
      (el) => !section.contains(el) && !el.contains(section) && shown(el) && el.textContent.trim() !== "",
    );
    return { section: shown(section), outside: outside.map((el) => el.tagName + ":" + el.textContent.slice(0, 30)) };
  });
  const pdf = await page.pdf({ format: "A4", printBackground: true });
  await page.emulateMedia({ media: null });
  assert.equal(visible.section, true);
  assert.deepEqual(visible.outside, []);
  const text = pdf.toString("latin1");
  const boxes = [...text.matchAll(/\/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/g)].map((m) => [Number(m[1]), Number(m[2])]);
  // These contracts fit one sheet: the rest of the desk must not print blank ones after it.
  assert.equal(boxes.length, 1, "one A4 sheet");
  // A4 is 595.3 x 841.9 points; Chromium rounds the page to whole device pixels.
  for (const [w, h] of boxes) assert.ok(Math.abs(w - 595.3) < 2 && Math.abs(h - 841.9) < 2, `A4 page, not ${w} x ${h}`);
  const file = join(artifacts, `${name}.pdf`);
  writeFileSync(file, pdf);
  try {
    execFileSync("pdftoppm", ["-png", "-r", "60", file, join(artifacts, name)]);
  } catch {
    // The PNGs are for people to look at; without poppler the PDF alone is kept.
  }
  return readFileSync(file).length;
}
