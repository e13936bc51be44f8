// Texts at 1024x768 in the real window (WebKitGTK): badges, logins, report
// figures and the designer board's tabs wrap only between words (or after a
// "_" joining two), never run into what is beside them, and the value or
// example text of every field and select on the desk, the calculator and the
// cash book shows whole.

import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { FIELD_FITS, WORD_BREAKS } from "../lib/fitChecks.mjs";
import { openWindow, signInAsAdmin, waitUntil } from "../lib/webdriver.mjs";

let window;
let session;

const waitFor = (script, what) => waitUntil(session, script, what);

const rpc = (command, payload) => window.ok(command, payload);

before(async () => {
  window = await openWindow("text-fit", "1024x768x24");
  session = window.session;
  await waitFor("return !!document.querySelector('input[type=password]')", "the login screen");
  const designer = await rpc("create_user", { username: "dilnoza_dizayn", passwordHash: "x", role: "dizayner", baseSalary: 0 });
  await rpc("create_service", { name: "Banner bosish", price: 25000 });
  const customer = await rpc("create_customer", { name: "Muxlisa Karimova", phone: "+998901234567", address: "", notes: "" });
  // Income and spending of eight digits for the report's cards.
  const assigned = await rpc("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 30_000_000, unit: "dona" }], paymentType: "nasiya", initialPayment: 24_724_539, debtDeadline: "2031-01-01" });
  await rpc("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 45_000, unit: "dona" }], paymentType: "nasiya", initialPayment: 0, debtDeadline: "2031-01-01" });
  await rpc("assign_to_designer", { orderId: assigned, designerId: designer });
  await rpc("create_expense", { amount: 12_345_678, reason: "Ijara", type: "chiqim", user_id: 1 });
  await signInAsAdmin(session);
  await session.setRect({ x: 0, y: 0, width: 1024, height: 768 });
  await waitFor("return innerWidth === 1024", "a 1024 px wide page");
});

after(async () => {
  await window?.stop();
});

async function openTab(tab, ready) {
  await session.execute(`document.querySelector('[data-tab="${tab}"]').click();`);
  await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
  await waitFor(`return !!document.querySelector(${JSON.stringify(ready)})`, `the ${tab} screen's ${ready}`);
}

it("at 1024x768 texts wrap between words and every field shows its text whole", async () => {
  const faults = [];
  const check = async (where, script, selector) => faults.push(...(await session.execute(script, [selector])).map((f) => `${where}: ${f}`));

  await openTab("orders", "[data-testid=active-orders] tbody tr[data-order-id]");
  // A chosen customer, credit terms with an initial payment: the desk's fields as a cashier leaves them.
  await session.execute(`
    const set = (el, v) => { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, v); el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true })); };
    set([...document.querySelectorAll("main select")].find((s) => [...s.options].some((o) => o.value === "nasiya")), "nasiya");`);
  await waitFor("return !!document.querySelector('main input[placeholder=\"0\"]')", "the initial payment field");
  await session.execute(`
    const set = (el, v) => { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, v); el.dispatchEvent(new Event("input", { bubbles: true })); };
    set(document.querySelector('main input[placeholder="0"]'), "1500000");
    const picker = document.querySelector('main input[placeholder^="-- Mijoz"]');
    picker.focus();
    picker.click();`);
  await waitFor("return [...document.querySelectorAll('[role=option]')].some((o) => o.textContent.includes('Muxlisa'))", "the customer list");
  await session.execute("[...document.querySelectorAll('[role=option]')].find((o) => o.textContent.includes('Muxlisa')).click()");
  await waitFor("return [...document.querySelectorAll('main input')].some((i) => i.value.startsWith('Muxlisa'))", "the chosen customer");
  await check("desk", FIELD_FITS, "main section input, main section select");
  await check("desk list", WORD_BREAKS, "[data-testid=active-orders] tbody td:nth-child(7) > span");

  await openTab("corporate", "[data-testid=active-orders] tbody tr[data-order-id]");
  await check("corporate list", WORD_BREAKS, "[data-testid=active-orders] tbody td:nth-child(7) > span");

  await openTab("calculator", "main select");
  await session.execute(`
    const select = document.querySelector("main select");
    const option = [...select.options].find((o) => !o.disabled && /\\d/.test(o.text));
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
    select.dispatchEvent(new Event("change", { bubbles: true }));`);
  await check("calculator", FIELD_FITS, "main select, main input");

  await openTab("expenses", "main form input");
  await check("cash book", FIELD_FITS, "main form input, main form select");

  await openTab("users", "[data-testid=staff-row]");
  await check("staff", WORD_BREAKS, "[data-testid=staff-row] td:nth-child(2), [data-testid=staff-row] td:nth-child(3)");

  await openTab("reports", "[data-testid=card-income-value]");
  await waitFor("return document.querySelector('[data-testid=card-income-value]').textContent !== '0'", "the report's figures");
  await check("reports", WORD_BREAKS, "[data-testid$=-value]");

  await openTab("designers", "[role=tab]");
  await check("designer board", WORD_BREAKS, "main [role=tab], main article button");

  assert.deepEqual(faults, []);
});
