// The designer board and the list screens (customers, services, stock, cash
// book, debts) in Chromium against the real executable and its local command
// service, with socket.io stand-ins for both sync services.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import {
  adminPassword,
  launchChromium,
  startApp,
  startSyncServiceA,
  startSyncServiceB,
  startXvfb,
} from "../lib/harness.mjs";

let xvfb;
let app;
let syncA;
let syncB;
let browser;

before(async () => {
  xvfb = await startXvfb();
  syncA = await startSyncServiceA();
  syncB = await startSyncServiceB();
  app = await startApp(xvfb.display);
  syncA.keepTo(app.origin);
  syncB.keepTo(app.origin);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await syncB?.stop();
  await syncA?.stop();
  await xvfb?.stop();
});

/** Runs a command on the local service and returns its data, failing the test on a refusal. */
async function rpc(command, payload) {
  const reply = await app.rpc(command, payload);
  assert.equal(reply.success, true, `${command}: ${reply.error}`);
  return reply.data;
}

async function signedIn(t, username, password, { fixedTime } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  t.after(() => context.close());
  const page = await context.newPage();
  if (fixedTime !== undefined) await page.clock.setFixedTime(fixedTime);
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill(username);
  await page.getByPlaceholder("••••••••").fill(password);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();
  return page;
}

async function openTab(page, label) {
  await page.locator("nav [data-tab]", { hasText: label }).first().click();
}

/** Every command the page sends to the local service, in order. */
function recordCommands(page) {
  const sent = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/api/rpc") && request.method() === "POST") sent.push(JSON.parse(request.postData()));
  });
  return sent;
}

const messageBox = (page) => page.getByRole("alertdialog");

describe("designer board and list screens", () => {
  it("customers, services and stock: search, a refused delete, a price typed with its grouping, receiving in place", async (t) => {
    // Ids 1..112, with "12" only in ids 12 and 112, one name and one phone.
    for (let i = 1; i <= 112; i++) {
      const name = i === 50 ? "Reklama 12 MChJ" : `Mijoz ${String.fromCharCode(65 + (i % 26))}${String.fromCharCode(97 + ((i * 7) % 26))}`;
      const phone = i === 40 ? "+998 93 120 00 00" : "+998 90 000 00 00";
      assert.equal(await rpc("create_customer", { name, phone }), i);
    }
    await rpc("create_order", { customerId: 12, items: [] });

    const page = await signedIn(t, "admin", adminPassword);
    const sent = recordCommands(page);
    await openTab(page, "Mijozlar");
    await page.getByText("Mijozlar bazasi").waitFor();
    await page.getByPlaceholder("Qidirish (ID, Ism, Tel)...").fill("12");
    const ids = () => page.locator("tbody tr td:first-child").evaluateAll((tds) => tds.map((td) => td.textContent).filter((x) => x.startsWith("#")));
    await page.waitForFunction(() => document.querySelectorAll("tbody tr").length < 10);
    assert.deepEqual(await ids(), ["#12", "#40", "#50", "#112"]);

    const row12 = page.locator("tbody tr", { hasText: "#12" }).first();
    await row12.getByTitle("O'chirish").click();
    await page.getByRole("dialog").getByRole("button", { name: "O'chirish" }).click();
    await messageBox(page).waitFor();
    assert.match(await messageBox(page).textContent(), /Xatolik: Error: /);
    assert.equal(await page.getByRole("dialog").isVisible(), true, "the dialog stays open");
    // The message box stands for the web view's own alert: it covers the dialog until it is closed.
    await messageBox(page).getByRole("button", { name: "Yaxshi" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Bekor qilish" }).click();
    assert.ok((await rpc("get_customers")).some((c) => c.id === 12));
    assert.deepEqual(await ids(), ["#12", "#40", "#50", "#112"]);

    await openTab(page, "Xizmatlar");
    await page.getByPlaceholder("Masalan: Banner (m²)").fill("Banner e2e");
    await page.getByPlaceholder("50000").fill("45 000 so'm");
    await page.getByRole("button", { name: "Qo'shish" }).click();
    await page.locator("tbody tr", { hasText: "Banner e2e" }).waitFor();
    assert.equal((await rpc("get_services")).find((s) => s.name === "Banner e2e").price, 45000);

    await openTab(page, "Ombor");
    await page.getByPlaceholder("Masalan: Banner (qalin)").fill("Banner qalin e2e");
    await page.getByPlaceholder("0", { exact: true }).fill("2.5");
    await page.getByRole("button", { name: "Qo'shish" }).click();
    const material = page.locator("tbody tr", { hasText: "Banner qalin e2e" });
    await material.waitFor();
    assert.equal(await material.getByTestId("stock").textContent(), "2.5 kv.m");

    await material.getByRole("button", { name: "Kirim qilish" }).click();
    const before = sent.length;
    await material.getByLabel("Kirim miqdori").fill("0");
    await material.getByLabel("Kirim", { exact: true }).click();
    await page.waitForTimeout(300);
    assert.equal(sent.length, before, "receiving 0 sends nothing");
    await material.getByLabel("Kirim miqdori").fill("2.5");
    await material.getByLabel("Kirim", { exact: true }).click();
    await page.waitForFunction(() => [...document.querySelectorAll('[data-testid="stock"]')].some((td) => td.textContent === "5 kv.m"));
    assert.equal((await rpc("get_materials")).find((m) => m.name === "Banner qalin e2e").stock, 5);
    assert.equal(sent.filter((c) => c.command === "add_inventory_stock").length, 1);
  });

  it("the designer board: own card's buttons, the deadline as typed, live reload keeping each card's tab", async (t) => {
    const lola = await rpc("create_user", { username: "lola", passwordHash: "parol123", role: "dizayner", baseSalary: 0 });
    const bek = await rpc("create_user", { username: "bek", passwordHash: "parol123", role: "designer", baseSalary: 0 });
    const customer = await rpc("create_customer", { name: "Dizayn mijozi", phone: "+998 90 555 00 00" });
    const order = async (designerId, extra = {}) => {
      const id = await rpc("create_order", { customerId: customer, items: [], ...extra });
      await rpc("assign_to_designer", { orderId: id, designerId });
      return id;
    };
    const typed = await order(lola, { deadline: "2030-06-20T15:30", taskDescription: "Logo\nikki rang" });
    const worded = await order(lola, { deadline: "ertaga tushgacha" });
    const reworked = await order(lola);
    await rpc("update_order_status", { orderId: reworked, status: "Qayta ishlashga qaytarildi", reasonForRework: "Rang" });
    const beks = await order(bek);

    const page = await signedIn(t, "lola", "parol123");
    await page.getByText("Dizaynerlar Doskasi").waitFor();
    const card = (name) => page.locator(`section[aria-label="${name}"]`);
    const tile = (id) => page.locator(`[data-order-id="${id}"]`);
    await tile(typed).waitFor();

    assert.deepEqual(await page.locator("section[aria-label]").evaluateAll((s) => s.map((e) => e.getAttribute("aria-label"))), [
      "lola",
      "bek",
    ]);
    assert.match(await card("lola").textContent(), /\(Siz\)/);
    // The due text comes from the deadline the counter typed, not from created_at.
    const due = await tile(typed).getByTestId("due").textContent();
    assert.match(due, /15:30/);
    assert.doesNotMatch(due, /gacha/);
    assert.equal(await tile(worded).getByTestId("due").textContent(), "ertaga tushgacha");
    assert.match(await tile(reworked).getByTestId("due").textContent(), / gacha$/);
    assert.equal(await tile(reworked).locator("button").count(), 0);
    assert.equal(await card("bek").locator("[data-order-id] button").count(), 0);

    await tile(typed).getByRole("button", { name: "Qabul qilish" }).click();
    await tile(typed).getByRole("button", { name: "Adminga yuborish" }).waitFor();
    // A button that has just appeared under a still pointer takes no click (a
    // double click must not run the next step); a person's next click comes later.
    await page.waitForTimeout(500);
    await tile(typed).getByRole("button", { name: "Adminga yuborish" }).click();
    await tile(typed).waitFor({ state: "detached" });
    const statusOf = async (id) => (await rpc("get_active_orders")).find((o) => o.id === id).status;
    assert.equal(await statusOf(typed), "Tasdiqlash kutilmoqda");
    await card("lola").getByRole("tab", { name: "Arxiv" }).click();
    await tile(typed).waitFor();

    // A change made elsewhere arrives as "status_changed": the board reloads, each card keeps its tab.
    await rpc("update_order_status", { orderId: beks, status: "Dizayn jarayonida" });
    await syncB.waitForConnection(0);
    syncB.io.emit("status_changed", { orderId: beks, status: "Dizayn jarayonida" });
    await page.waitForFunction((id) => {
      const el = document.querySelector(`[data-order-id="${id}"]`);
      return el && el.textContent.includes("Dizayn jarayonida");
    }, beks);
    assert.equal(await card("lola").getByRole("tab", { name: "Arxiv" }).getAttribute("aria-selected"), "true");
    assert.equal(await card("bek").getByRole("tab", { name: "Faol" }).getAttribute("aria-selected"), "true");
    assert.equal(await tile(typed).isVisible(), true);

    const admin = await signedIn(t, "admin", adminPassword);
    await openTab(admin, "Dizaynerlar");
    await admin.locator(`[data-order-id="${reworked}"]`).waitFor();
    assert.equal(await admin.locator("section[aria-label] button", { hasText: /Qabul qilish|Adminga yuborish/ }).count(), 0);
  });

  it("the cash book for an admin and for a cashier", async (t) => {
    await rpc("create_user", { username: "kassir", passwordHash: "parol123", role: "kassir", baseSalary: 0 });
    const admin = await signedIn(t, "admin", adminPassword);
    await openTab(admin, "Kassa");
    await admin.getByText("Kassa (Kirim / Chiqim)").waitFor();
    await admin.getByRole("combobox").selectOption("kirim");
    await admin.getByPlaceholder("Masalan: Ijara, Ish haqi, Srmoyaviy kiritma...").fill("Sarmoya e2e");
    await admin.getByPlaceholder("100000").fill("1 250 000");
    await admin.getByRole("button", { name: "Tasdiqlash" }).click();
    await admin.locator("tbody tr", { hasText: "Sarmoya e2e" }).waitFor();
    const entry = (await rpc("get_expenses", { userId: 1, role: "admin" })).find((e) => e.reason === "Sarmoya e2e");
    assert.equal(entry.amount, 1250000);
    assert.equal(entry.type, "kirim");
    assert.equal(await admin.getByRole("combobox").inputValue(), "kirim", "the type stays after a save");
    assert.deepEqual(await admin.locator("thead th").allTextContents(), ["ID", "Sabab", "Summa (so'm)", "Sana", "Amal"]);

    const cashier = await signedIn(t, "kassir", "parol123");
    await openTab(cashier, "Kassa");
    await cashier.getByText("Xarajatlar topilmadi.").waitFor();
    assert.deepEqual(await cashier.locator("thead th").allTextContents(), ["ID", "Sabab", "Summa (so'm)", "Sana"]);
    assert.equal(await cashier.getByTitle("O'chirish").count(), 0);
  });

  it("debts: badges by the page's clock, a payment through the dialog, a credit row, the manual entry's refusal", async (t) => {
    const now = Date.parse("2030-06-15T12:00:00Z");
    const at = (hours) => new Date(now + hours * 3_600_000).toISOString();
    const customer = await rpc("create_customer", { name: "Qarzdor e2e", phone: "+998 97 000 00 01" });
    const debtor = (hours) =>
      rpc("create_order", {
        customerId: customer,
        items: [[1, 1, 10000, null]],
        paymentType: "nasiya",
        debtDeadline: at(hours),
        initialPayment: 0,
      });
    const near = await debtor(60);
    const far = await debtor(84);
    const halfDay = await debtor(-12);
    const late = await debtor(-48);

    const page = await signedIn(t, "admin", adminPassword, { fixedTime: now });
    // A hand-made credit row, as only the remote service can make one, hung on a real order.
    await page.route("**/api/rpc", async (route) => {
      const body = JSON.parse(route.request().postData());
      if (body.command !== "get_debts") return route.continue();
      const response = await route.fetch();
      const reply = await response.json();
      reply.data.push({
        id: 9999,
        order_id: far,
        customer_name: "Haqdor e2e",
        customer_phone: "1",
        amount: -50000,
        deadline: null,
        created_at: "2030-06-01 10:00:00",
        status: "Qo'lda kiritilgan",
        notes: null,
      });
      return route.fulfill({ response, json: reply });
    });
    await openTab(page, "Qarzdorlik");
    const row = (orderId) => page.locator("tbody tr", { hasText: `#${orderId}` }).filter({ hasText: "Qarzdor e2e" });
    await row(near).waitFor();
    const badge = (orderId) => row(orderId).locator("[data-look]");
    assert.equal(await badge(near).textContent(), "Yaqinlashgan (3 kun)");
    assert.equal(await badge(far).textContent(), "Faol");
    assert.equal(await badge(halfDay).textContent(), "Yaqinlashgan (0 kun)");
    assert.equal(await badge(halfDay).getAttribute("data-look"), "near");
    assert.equal(await badge(late).textContent(), "Muddati o'tgan");

    const credit = page.locator("tbody tr", { hasText: "Haqdor e2e" });
    assert.match(await credit.getByTestId("debt-amount").textContent(), /^\+50.000 so'm \(Haqdorlik\)$/);
    await page.getByLabel("Holat").selectOption("muddati_otgan");
    const listed = () => page.locator("tbody tr td:nth-child(2)").allTextContents();
    assert.deepEqual((await listed()).sort(), [`#${halfDay}`, `#${late}`].sort());
    await page.getByLabel("Holat").selectOption("faol");
    assert.equal((await listed()).includes(`#${far}`), true);
    assert.equal(await credit.count(), 0, "a hand-made row is listed only under barcha");
    await page.getByLabel("Holat").selectOption("barcha");

    // The credit row's payment dialog refuses every positive amount.
    await credit.getByRole("button", { name: "To'lovni qayd etish" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("textbox").fill("1");
    await dialog.getByRole("button", { name: "To'lash" }).click();
    await page.getByText("To'lov summasi qarzdorlikdan oshib ketmasligi kerak!").waitFor();
    // A refusal stays until it is dismissed.
    await page.getByTestId("result-toast").getByRole("button", { name: "Yopish" }).click();
    await page.getByText("To'lov summasi qarzdorlikdan oshib ketmasligi kerak!").waitFor({ state: "detached", timeout: 5000 });
    await dialog.getByRole("button", { name: "Bekor qilish" }).click();

    // A payment of the whole debt closes it.
    await row(late).getByRole("button", { name: "To'lovni qayd etish" }).click();
    assert.equal(await page.getByRole("dialog").getByRole("textbox").inputValue(), "10000");
    await page.getByRole("dialog").getByRole("button", { name: "To'lash" }).click();
    await page.getByText("To'lov muvaffaqiyatli qabul qilindi!").waitFor();
    await page.waitForFunction(
      (id) => [...document.querySelectorAll("tbody tr")].some((tr) => tr.textContent.includes(`#${id}`) && tr.textContent.includes("Yopilgan")),
      late,
    );
    assert.equal((await rpc("get_debts")).find((d) => d.order_id === late).status, "yopilgan");

    // The manual entry: the local service refuses it; the dialog keeps what was typed.
    await page.getByText("To'lov muvaffaqiyatli qabul qilindi!").waitFor({ state: "detached", timeout: 5000 });
    await page.getByRole("button", { name: "+ Qo'shish" }).click();
    const manual = page.getByRole("dialog").filter({ hasText: "Qarz / Haqdorlik qo'shish" });
    await manual.getByRole("combobox").first().selectOption(String(customer));
    await manual.getByRole("combobox").nth(1).selectOption("credit");
    await manual.getByPlaceholder("0").fill("50000");
    await manual.getByRole("button", { name: "Saqlash" }).click();
    await page.getByText(`Xato: Error: "add_manual_debt" buyrug'i faqat bulutli xizmatda mavjud`, { exact: false }).waitFor();
    assert.equal(await manual.getByPlaceholder("0").inputValue(), "50000");
    assert.equal(await manual.getByRole("combobox").nth(1).inputValue(), "credit");
    // The refusal stays over the dialog until it is dismissed.
    await page.getByTestId("result-toast").getByRole("button", { name: "Yopish" }).click();
    await manual.getByRole("button", { name: "Bekor qilish" }).click();

    // Removing the hand-made row deletes its order_id's order.
    page.once("dialog", (box) => box.accept());
    await credit.getByRole("button", { name: "O'chirish" }).click();
    await row(far).waitFor({ state: "detached" });
    assert.equal((await rpc("get_active_orders")).some((o) => o.id === far), false);
  });
});
