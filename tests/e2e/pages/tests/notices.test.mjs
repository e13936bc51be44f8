// What the screens tell a person after an action, against the real
// executable: a refusal or a failure is drawn as an error (no check mark, no
// "saved" line) and stays until it is dismissed, with nothing stored; a
// success still closes itself. And the designer board's tabs read at 4.5:1.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";
import { adminPassword, launchChromium, sleep, startApp, startXvfb } from "../lib/harness.mjs";

const require = createRequire(import.meta.url);
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
const SAVED_LINE = "Muvaffaqiyatli saqlandi. Oyna o'z-o'zidan yopiladi.";

let xvfb;
let app;
let browser;
let order;
let customer;

const ok = (command, payload) => app.ok(command, payload);

before(async () => {
  xvfb = await startXvfb();
  app = await startApp(xvfb.display);
  browser = await launchChromium();
  customer = await ok("create_customer", { name: "Qarzdor Mijoz", phone: "+998901119900", address: "", notes: "" });
  order = await ok("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 40000 }], paymentType: "nasiya", initialPayment: 0, debtDeadline: "2031-01-01T00:00:00.000Z" });
  await ok("create_user", { username: "tab_dizayner", passwordHash: "parol123", role: "dizayner", baseSalary: 0 });
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await xvfb?.stop();
});

async function signedIn(t) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  context.setDefaultTimeout(10_000);
  t.after(() => context.close());
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.print = () => {};
  });
  await page.goto(app.origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();
  return page;
}

const openTab = (page, tab) => page.locator(`aside [data-tab="${tab}"]`).click();
const paidOf = async (id) => (await ok("get_active_orders")).find((o) => o.id === id)?.paid_amount;

/** The card as a person reads it, checked to be an error that outlives the success card's 3000 ms. */
async function errorCard(page, text) {
  const card = page.getByTestId("result-toast");
  await card.waitFor();
  assert.equal(await card.getAttribute("data-tone"), "error");
  assert.equal(await card.getAttribute("role"), "alertdialog");
  assert.equal(await card.locator("h3").textContent(), text);
  assert.equal((await card.textContent()).includes(SAVED_LINE), false);
  assert.equal(await card.locator(".lucide-circle-check").count(), 0);
  await sleep(3500);
  assert.equal(await card.isVisible(), true, "the error card stays");
  await card.getByRole("button", { name: "Yopish" }).click();
  await card.waitFor({ state: "detached" });
}

describe("refusals and failures in the result card", () => {
  it("an over-debt payment is refused as an error and nothing is paid; a payment within the debt still shows the self-closing success", async (t) => {
    const page = await signedIn(t);
    await openTab(page, "debts");
    const row = page.locator("tr", { hasText: "Qarzdor Mijoz" });
    await row.getByRole("button", { name: "To'lovni qayd etish" }).click();
    const dialog = page.getByRole("dialog", { name: "Qarzni so'ndirish" });
    await dialog.getByRole("textbox").first().fill("50000");
    await dialog.getByRole("button", { name: "To'lash" }).click();
    await errorCard(page, "To'lov summasi qarzdorlikdan oshib ketmasligi kerak!");
    assert.equal(await paidOf(order), 0);
    // The dialog is still there with what was typed, for a corrected amount.
    assert.equal(await dialog.getByRole("textbox").first().inputValue(), "50000");

    await dialog.getByRole("textbox").first().fill("15000");
    await dialog.getByRole("button", { name: "To'lash" }).click();
    const card = page.getByTestId("result-toast");
    await card.waitFor();
    assert.equal(await card.getAttribute("data-tone"), "success");
    assert.equal(await card.locator("h3").textContent(), "To'lov muvaffaqiyatli qabul qilindi!");
    assert.equal((await card.textContent()).includes(SAVED_LINE), true);
    await card.waitFor({ state: "detached", timeout: 5000 });
    assert.equal(await paidOf(order), 15000);
  });

  it("the manual debt's failure is an error that stays, and no debt is stored", async (t) => {
    const page = await signedIn(t);
    await openTab(page, "debts");
    const before = (await ok("get_debts")).length;
    await page.getByRole("button", { name: "+ Qo'shish" }).click();
    const dialog = page.getByRole("dialog", { name: "Qarz / Haqdorlik qo'shish" });
    await dialog.locator("select").first().selectOption(String(customer));
    await dialog.getByPlaceholder("0").fill("70000");
    await dialog.getByRole("button", { name: "Saqlash" }).click();
    const card = page.getByTestId("result-toast");
    await card.waitFor();
    const text = await card.locator("h3").textContent();
    assert.match(text, /^Xato: Error: /);
    await errorCard(page, text);
    assert.equal((await ok("get_debts")).length, before);
    assert.equal(await dialog.isVisible(), true, "the dialog keeps what was typed");
  });

  it("the dealer desk's refusal of an order without a company is an error, and no order is made", async (t) => {
    const page = await signedIn(t);
    await openTab(page, "dealers");
    const before = (await ok("get_active_orders")).length;
    await page.getByLabel("Tovar nomi").fill("Stend");
    await page.getByLabel("Narxi").fill("30000");
    await page.getByRole("button", { name: "Savatchaga qo'shish" }).click();
    await page.getByRole("button", { name: "Buyurtmani Tasdiqlash" }).click();
    await errorCard(page, "Iltimos, korxonani tanlang!");
    assert.equal((await ok("get_active_orders")).length, before);
  });
});

describe("contrast", () => {
  it("the designer board's tabs read at 4.5:1 or more in the light theme", async (t) => {
    const page = await signedIn(t);
    await openTab(page, "designers");
    await page.getByRole("tab", { name: "Arxiv" }).first().waitFor();
    await page.addStyleTag({ content: "*,*::before,*::after{transition:none!important;animation:none!important}" });
    await page.addScriptTag({ content: axeSource });
    const found = await page.evaluate(async () => {
      const result = await window.axe.run({ include: [["[role=tablist]"]] }, { runOnly: { type: "rule", values: ["color-contrast"] }, resultTypes: ["violations", "passes"] });
      return {
        violations: result.violations.flatMap((v) => v.nodes.map((n) => `${n.target.join(" ")}: ${n.any[0]?.data?.contrastRatio}`)),
        checked: result.passes.flatMap((v) => v.nodes).length,
      };
    });
    assert.deepEqual(found.violations, []);
    assert.ok(found.checked >= 3, `axe checked ${found.checked} tabs`);
  });
});
