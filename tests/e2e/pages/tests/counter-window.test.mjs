// A counter's day in the real window (WebKitGTK under Xvfb), driven only by
// X input through xdotool and checked on the X screen, with a shop's data, at
// 1024x768 and 1366x768 in both themes: the deadline typed as it is read
// after a click and after Tab, the empty debt deadline drawing nothing, the
// "Pechatchi" suggestion reaching the send-to-print list, the desks' money
// rules, focus back in the customer picker after a save and a quantity of 0
// refused where it stands.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { sleep } from "../lib/harness.mjs";
import { COMPANIES, loadShopData } from "../lib/shopData.mjs";
import { openWindow, resizePage, settledBackground, signInAsAdmin, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

const SIZES = [
  [1024, 768],
  [1366, 768],
];
const THEMES = ["light", "dark"];

let window;
let session;
let shop;

const env = () => ({ ...process.env, DISPLAY: window.display });
const x = (...args) => execFileSync("xdotool", args, { env: env() });
const typeX = (text) => x("type", "--delay", "40", text);
const keyX = (...keys) => x("key", "--delay", "40", ...keys);
const waitFor = (script, what) => waitUntil(session, script, what);

/** The X screen as a PNG, kept for looking at. */
function xshot(name) {
  writeFileSync(join(artifacts, `counter-${name}.png`), execFileSync("import", ["-display", window.display, "-window", "root", "png:-"]));
}

/** How many different colours the X screen shows inside a box of the window. */
async function coloursIn(box) {
  const rect = await session.rect();
  const geometry = `${box.width}x${box.height}+${rect.x + box.x}+${rect.y + box.y}`;
  const png = execFileSync("import", ["-display", window.display, "-window", "root", "-crop", geometry, "png:-"]);
  return Number(execFileSync("/usr/bin/convert", ["png:-", "-format", "%k", "info:"], { input: png }).toString());
}

/** The centre of what `script` returns (an element), in X screen coordinates. */
async function centreOf(script) {
  const rect = await session.rect();
  const r = await session.execute(`const el = (() => { ${script} })(); el.scrollIntoView({ block: "center" }); const b = el.getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };`);
  return { x: Math.round(rect.x + r.x), y: Math.round(rect.y + r.y) };
}

async function clickX(script) {
  const at = await centreOf(script);
  await sleep(150);
  x("mousemove", String(at.x), String(at.y), "click", "1");
  await sleep(250);
}

const labelled = (text) => `return [...document.querySelectorAll("label")].find((l) => l.textContent.startsWith(${JSON.stringify(text)}))`;
const deadlineGroup = `${labelled("Muddat (Tayyor")}.querySelector('[role="group"]')`;
const debtDateGroup = `${labelled("To'lov muddati (Qarz)")}.querySelector('[role="group"]')`;
/** Waits until the field's parts read `expected` (typed keys reach a busy web view late), then checks them. */
async function partsRead(group, expected) {
  const script = partsOf(group);
  for (let i = 0; i < 100; i++) {
    if (JSON.stringify(await session.execute(script)) === JSON.stringify(expected)) break;
    await sleep(100);
  }
  assert.deepEqual(await session.execute(script), expected);
}

const partsOf = (group) => `const g = (() => { ${group} })(); return g ? [...g.querySelectorAll('[role="spinbutton"]')].map((p) => p.hasAttribute("data-placeholder") ? "" : p.textContent) : null;`;

const resize = (width, height) => resizePage(session, width, height);

async function setTheme(theme) {
  const dark = theme === "dark";
  if ((await session.execute("return document.documentElement.classList.contains('dark')")) !== dark) {
    await clickX(`return document.querySelector('[data-testid="theme-switch"]')`);
  }
  await settledBackground(session);
}

/** The box of what `script` returns, shrunk by `inset` on every side (inside its border and corners). */
async function boxOf(script, inset) {
  await session.execute(`(() => { ${script} })().scrollIntoView({ block: "center" });`);
  // The screen shows the scrolled page a frame or two later.
  await sleep(400);
  const b = await session.execute(`const r = (() => { ${script} })().getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height };`);
  return { x: Math.round(b.x + inset), y: Math.round(b.y + inset), width: Math.round(b.width - 2 * inset), height: Math.round(b.height - 2 * inset) };
}

/** Picks an option of the select `script` returns with X input: a click opens it, arrows and Return choose. */
async function chooseX(script, value) {
  const at = await session.execute(`const s = (() => { ${script} })(); return { now: s.selectedIndex, want: [...s.options].findIndex((o) => o.value === ${JSON.stringify(value)}) };`);
  await clickX(script);
  await sleep(300);
  const steps = at.want - at.now;
  for (let i = 0; i < Math.abs(steps); i++) keyX(steps > 0 ? "Down" : "Up");
  keyX("Return");
  await sleep(300);
  assert.equal(await session.execute(`return (() => { ${script} })().value`), value);
}

/** Empties the focused text field and types `text` into it. */
function retypeX(text) {
  keyX("ctrl+a", "BackSpace");
  if (text !== "") typeX(text);
}

const toastSays = (text) => `return (document.querySelector('[data-testid="result-toast"]')?.textContent ?? "").includes(${JSON.stringify(text)})`;

/** Clicks into the text field `script` returns, types `text` in place of what it held, and waits until the page has it. */
async function fill(script, text) {
  await clickX(script);
  retypeX(text);
  // A field with suggestions opens their list over the fields below; Esc closes it.
  keyX("Escape");
  await waitFor(`return (() => { ${script} })().value === ${JSON.stringify(text)}`, `${text} in its field`);
}

async function closeToast() {
  await clickX(`return [...document.querySelectorAll('[data-testid="result-toast"] button')].find((b) => b.textContent === "Yopish")`);
  await waitFor(`return !document.querySelector('[data-testid="result-toast"]')`, "the result card closed");
}

/** Opens a screen afresh (its state forgotten), through its menu entry clicked on the X screen. */
async function openTab(tab) {
  await clickX(`return document.querySelector('[data-tab="orders"]')`);
  if (tab !== "orders") {
    await clickX(`return document.querySelector('[data-tab="${tab}"]')`);
  } else {
    await clickX(`return document.querySelector('[data-tab="corporate"]')`);
    await clickX(`return document.querySelector('[data-tab="orders"]')`);
  }
  await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
  await sleep(400);
}

before(async () => {
  window = await openWindow("counter", "1366x768x24");
  session = window.session;
  await waitFor("return !!document.querySelector('input[type=password]')", "the login screen");
  shop = await loadShopData(window, { orders: 24 });
  await signInAsAdmin(session);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await window?.stop();
});

describe("the deadline typed as it is read", () => {
  for (const [width, height] of SIZES) {
    for (const theme of THEMES) {
      it(`${width}x${height} ${theme}: after an X click and after Tab, 201220261430 reads 20/12/2026 14:30`, async () => {
        await resize(width, height);
        await setTheme(theme);
        await openTab("orders");
        assert.deepEqual(await session.execute(partsOf(deadlineGroup)), ["", "", "", "", ""]);

        await clickX(deadlineGroup);
        typeX("201220261430");
        await partsRead(deadlineGroup, ["20", "12", "2026", "14", "30"]);
        xshot(`deadline-click-${width}x${height}-${theme}`);

        // Cleared part by part with Backspace, then reached with Tab from the service name.
        // Backspace takes a digit at a time, and from an empty part goes back to the one before.
        for (let i = 0; i < 20; i++) keyX("BackSpace");
        await partsRead(deadlineGroup, ["", "", "", "", ""]);
        await clickX(`return document.querySelector('[aria-label="Xizmat nomi"]')`);
        let reached = false;
        for (let i = 0; i < 10 && !reached; i++) {
          keyX("Tab");
          await sleep(120);
          reached = await session.execute(`return document.activeElement === (() => { ${deadlineGroup} })().querySelector('[role="spinbutton"]')`);
        }
        assert.ok(reached, "Tab never reached the deadline's day");
        typeX("311220270905");
        await partsRead(deadlineGroup, ["31", "12", "2027", "09", "05"]);
        xshot(`deadline-tab-${width}x${height}-${theme}`);
      });
    }
  }
});

const OVER_DEBT = "To'lov summasi qarzdorlikdan oshib ketmasligi kerak!";
const INITIAL_OVER_TOTAL = "Boshlang'ich to'lov buyurtma summasidan oshib ketmasligi kerak!";
const QUANTITY_NOT_POSITIVE = "Miqdor 0 dan katta bo'lishi kerak";
const payment = (field) => `return [...document.querySelectorAll('[data-testid="payment-panel"] label')].find((l) => l.textContent.startsWith(${JSON.stringify(field)})).querySelector("input")`;

describe("a counter's day", () => {
  for (const [width, height] of SIZES) {
    for (const theme of THEMES) {
      const look = `${width}x${height}-${theme}`;

      it(`${look}: the empty deadlines draw nothing on the screen; a typed one draws its text`, async () => {
        await resize(width, height);
        await setTheme(theme);
        await openTab("orders");
        await chooseX(labelled("To'lov turi").replace(/$/, '.querySelector("select")'), "nasiya");
        await sleep(300);
        xshot(`empty-dates-${look}`);
        // Inside the border: one colour, the field's own background.
        assert.equal(await coloursIn(await boxOf(debtDateGroup, 8)), 1, "the empty debt deadline draws something");
        assert.equal(await coloursIn(await boxOf(deadlineGroup, 8)), 1, "the empty deadline draws something");
        await clickX(debtDateGroup);
        typeX("05012027");
        await partsRead(debtDateGroup, ["05", "01", "2027"]);
        await clickX(`return document.querySelector('[aria-label="Xizmat nomi"]')`);
        assert.ok((await coloursIn(await boxOf(debtDateGroup, 8))) > 1, "the typed debt deadline draws nothing");
      });

      it(`${look}: an account made with the suggestion Pechatchi is offered in "Pechatga yuborish"`, async () => {
        await resize(width, height);
        await setTheme(theme);
        const login = `pechatchi_bobur_${width}_${theme}`;
        await openTab("users");
        await fill(labelled("Login").replace(/$/, '.querySelector("input")'), login);
        await fill(labelled("Parol").replace(/$/, '.querySelector("input")'), "Parol2026");
        await fill(labelled("Lavozimi").replace(/$/, '.querySelector("input")'), "Pechatchi");
        await fill(labelled("Belgilangan oylik").replace(/$/, '.querySelector("input")'), "6300000");
        await clickX(`return [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Qo'shish")`);
        await waitFor(`return [...document.querySelectorAll("td")].some((td) => td.textContent.includes(${JSON.stringify(login)}))`, "the new account listed");
        const stored = (await window.ok("get_users")).find((u) => u.username === login);
        assert.equal(stored.role, "pechatchi");

        // A company's cash order starts as "Yangi", the newest row at the desk's top.
        const fresh = await window.ok("create_corporate_order", {
          customerId: shop.customers[2],
          items: [{ service_id: shop.services[3], quantity: 1, price: 275_000_000, unit: "dona" }],
          paymentType: "naqd",
          initialPayment: 0,
        });
        await openTab("orders");
        const row = `return document.querySelector('tr[data-order-id="${fresh}"] button[title="Pechatga yuborish / Tasdiqlash"]')`;
        await waitFor(`${row} !== null`, "the new order's row");
        await clickX(row);
        await waitFor(`return !!document.querySelector('[aria-labelledby="send-to-print-title"] select')`, "the send-to-print dialog");
        const offered = await session.execute(`return [...document.querySelector('[aria-labelledby="send-to-print-title"] select').options].map((o) => o.textContent)`);
        assert.ok(offered.includes(login), `${login} not offered: ${offered}`);
        xshot(`send-to-print-${look}`);
        keyX("Escape");
        await waitFor(`return !document.querySelector('[aria-labelledby="send-to-print-title"]')`, "the dialog closed");
      });

      it(`${look}: the panel refuses 500 000 on a 420 000 debt and stores nothing`, async () => {
        await resize(width, height);
        await setTheme(theme);
        const id = await window.ok("create_corporate_order", {
          customerId: shop.customers[0],
          items: [{ service_id: shop.services[0], quantity: 1, price: 726_250, unit: "dona" }],
          paymentType: "nasiya",
          debtDeadline: "2031-06-30",
          initialPayment: 306_250,
        });
        await openTab("orders");
        await fill(payment("Buyurtma ID"), String(id));
        await fill(payment("Summa"), "500000");
        await clickX(`return [...document.querySelectorAll('[data-testid="payment-panel"] button')].find((b) => b.textContent.includes("To'lovni tasdiqlash"))`);
        await waitFor(toastSays(OVER_DEBT), "the over-debt refusal");
        xshot(`over-debt-${look}`);
        const order = await window.ok("get_order_by_id", { orderId: id });
        assert.deepEqual([order.paid_amount, order.debt_amount], [306_250, 420_000]);
        await closeToast();
        // The whole debt is taken.
        await fill(payment("Summa"), "420000");
        await clickX(`return [...document.querySelectorAll('[data-testid="payment-panel"] button')].find((b) => b.textContent.includes("To'lovni tasdiqlash"))`);
        await waitFor(`return document.querySelector('[role="alertdialog"]')?.textContent.includes("To'lov muvaffaqiyatli qabul qilindi!") ?? false`, "the payment's notice");
        keyX("Return");
        const paid = await window.ok("get_order_by_id", { orderId: id });
        assert.deepEqual([paid.paid_amount, paid.debt_amount], [726_250, 0]);
      });

      it(`${look}: an initial payment of 1 000 000 on a 726 250 company order is refused; after a save the keyboard is in the customer picker`, async () => {
        await resize(width, height);
        await setTheme(theme);
        const before = (await window.ok("get_active_orders")).length;
        await openTab("corporate");
        await clickX(`return document.querySelector('[data-testid="customer-picker"] input')`);
        typeX("Samarqand Oltin");
        await waitFor(`return [...document.querySelectorAll('[data-testid="customer-picker"] [role="option"]')].some((o) => o.textContent.includes(${JSON.stringify(COMPANIES[1])}))`, "the company found by typing");
        keyX("Return");
        await waitFor(`return document.querySelector('[data-testid="customer-picker"] input').value.includes(${JSON.stringify(COMPANIES[1])})`, "the company chosen");
        await fill(`return document.querySelector('[aria-label="Xizmat nomi"]')`, "Banner bosish laminatsiya bilan (ko'cha uchun)");
        await fill(`return document.querySelector('[aria-label="Narxi"]')`, "726250");
        keyX("Return");
        await waitFor(`return document.querySelector('[data-testid="cart-total"]')?.textContent.replace(/\\D/g, "") === "726250"`, "the cart's total 726 250");
        await chooseX(labelled("To'lov turi").replace(/$/, '.querySelector("select")'), "nasiya");
        await fill(labelled("Boshlang'ich to'lov").replace(/$/, '.querySelector("input")'), "1000000");
        await clickX(`return [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Buyurtmani Tasdiqlash"))`);
        await waitFor(toastSays(INITIAL_OVER_TOTAL), "the refusal of the initial payment");
        xshot(`initial-over-total-${look}`);
        assert.equal((await window.ok("get_active_orders")).length, before);
        await closeToast();

        await fill(labelled("Boshlang'ich to'lov").replace(/$/, '.querySelector("input")'), "726250");
        await clickX(`return [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Buyurtmani Tasdiqlash"))`);
        await waitFor(toastSays("Yuridik buyurtma yaratildi"), "the saved order's notice");
        assert.equal((await window.ok("get_active_orders")).length, before + 1);
        await waitFor(`return document.activeElement === document.querySelector('[data-testid="customer-picker"] input')`, "the keyboard in the customer picker");
        await waitFor(`return !document.querySelector('[data-testid="result-toast"]')`, "the notice gone");
        typeX("Toshkent Reklama");
        await waitFor(`return [...document.querySelectorAll('[data-testid="customer-picker"] [role="option"]')].some((o) => o.textContent.includes(${JSON.stringify(COMPANIES[0])}))`, "the next company found by typing");
        xshot(`picker-after-save-${look}`);
        keyX("Escape");
      });

      it(`${look}: a quantity of 0 with Enter says so under the field and adds nothing`, async () => {
        await resize(width, height);
        await setTheme(theme);
        await openTab("orders");
        await fill(`return document.querySelector('[aria-label="Xizmat nomi"]')`, "Vizitka dizayni va chop etish ikki tomonlama");
        await waitFor(`return document.querySelector('[aria-label="Narxi"]').value === "350000"`, "the listed price");
        await fill(`return document.querySelector('[aria-label="Miqdor"]')`, "0");
        keyX("Return");
        await waitFor(`return document.getElementById(document.querySelector('[aria-label="Miqdor"]').getAttribute("aria-describedby") ?? "")?.textContent === ${JSON.stringify(QUANTITY_NOT_POSITIVE)}`, "the refusal under the quantity");
        xshot(`quantity-zero-${look}`);
        assert.equal(await session.execute(`return document.querySelector('[data-testid="cart"] tbody').textContent`), "Savatcha bo'sh");
        retypeX("2");
        keyX("Return");
        await waitFor(`return document.querySelectorAll('[data-testid="cart"] tbody tr').length === 1 && !document.querySelector('[data-testid="cart"] tbody').textContent.includes("Savatcha bo'sh")`, "the line in the cart");
      });
    }
  }
});
