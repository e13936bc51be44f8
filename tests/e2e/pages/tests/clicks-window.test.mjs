// One step per click in the real window: WebKitGTK under Xvfb with openbox,
// every click and key an X event (xdotool), a double click as a person makes
// it (two presses 80 ms apart), the result read from the stored data and the
// X screen. Also the keyboard's focus ring in both themes, and a refusal
// under a field that moves nothing below it.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { adminPassword, sleep } from "../lib/harness.mjs";
import { openManagedWindow, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

let managed;
let window;
let session;
let xenv;

before(async () => {
  managed = await openManagedWindow("clicks", "1024x768x24");
  ({ window, session, xenv } = managed);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await managed?.stop();
});

const ok = (command, payload) => window.ok(command, payload);
const xdo = (...args) => managed.xdo(...args);
const keys = (...names) => managed.keys(...names);
const type = (text) => managed.type(text);
const shot = (name) => writeFileSync(join(artifacts, `window-clicks-${name}.png`), execFileSync("import", ["-window", "root", "png:-"], { env: xenv, maxBuffer: 64 << 20 }));

async function until(script, what) {
  try {
    await waitUntil(session, script, what);
  } catch (error) {
    shot(`failed-${what.replace(/\W+/g, "-")}`);
    throw error;
  }
}

/** Where the page's (0, 0) lies on the X screen. */
const pageOrigin = () => managed.pageOrigin();

/** The X screen's box of the first element `selector` finds whose text holds `text`, scrolled into view unless `scroll` is false. */
async function box(selector, text, { scroll = true } = {}) {
  const find = `const [selector, text] = arguments;
    const el = [...document.querySelectorAll(selector)].find((e) => text == null || e.textContent.includes(text));`;
  const found = await session.execute(`${find} if (el && ${scroll}) el.scrollIntoView({ block: "center" }); return !!el;`, [selector, text]);
  assert.ok(found, `nothing at ${selector} ${text ?? ""}`);
  if (scroll) await sleep(250);
  const r = await session.execute(`${find} const r = el.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height };`, [selector, text]);
  const origin = await pageOrigin();
  return { x: Math.round(origin.x + r.x), y: Math.round(origin.y + r.y), w: Math.round(r.w), h: Math.round(r.h) };
}

/** An X click (or a double click: two presses 80 ms apart) on the centre of the element. */
async function click(selector, text, { double = false, scroll = true } = {}) {
  const b = await box(selector, text, { scroll });
  const at = [String(b.x + Math.round(b.w / 2)), String(b.y + Math.round(b.h / 2))];
  if (double) xdo("mousemove", ...at, "click", "--repeat", "2", "--delay", "80", "1");
  else xdo("mousemove", ...at, "click", "1");
}

/** RGB pixels of a box of the X screen. */
function pixels({ x, y, w, h }) {
  return execFileSync("import", ["-window", "root", "-crop", `${w}x${h}+${x}+${y}`, "-depth", "8", "rgb:-"], { env: xenv, maxBuffer: 1 << 24 });
}

/** Pixels of the ring's band (4 px outside the box) that are clearly indigo: blue above red and green by a margin. */
function indigoAround(b) {
  const pad = 5;
  const area = { x: b.x - pad, y: b.y - pad, w: b.w + 2 * pad, h: b.h + 2 * pad };
  const raw = pixels(area);
  let count = 0;
  for (let y = 0; y < area.h; y++) {
    for (let x = 0; x < area.w; x++) {
      const inside = x >= pad && x < pad + b.w && y >= pad && y < pad + b.h;
      if (inside) continue;
      const i = (y * area.w + x) * 3;
      const [r, g, bl] = [raw[i], raw[i + 1], raw[i + 2]];
      if (bl > r + 40 && bl > g + 40) count++;
    }
  }
  return count;
}

const openTab = async (tab, ready, what) => {
  await session.execute(`document.querySelector('[data-tab="${tab}"]').click()`);
  await until(ready, what);
};
const dialogOpen = (title) => session.execute(`return [...document.querySelectorAll('[role=dialog],[role=alertdialog]')].some((d) => d.textContent.includes(${JSON.stringify(title)}))`);

async function signIn(username, password) {
  await click('input[placeholder="Loginni kiriting"]');
  await sleep(300);
  type(username);
  keys("Tab");
  type(password);
  keys("Return");
  await until("return !!document.querySelector('aside [data-tab]')", `the shell for ${username}`);
}

describe("one step per click in the real window", () => {
  let customer;

  it("signs in", async () => {
    customer = await ok("create_customer", { name: '"Toshkent Reklama Poligrafiya Markazi" MChJ', phone: "+998901234567", customerType: "yuridik" });
    await signIn("admin", adminPassword);
  });

  it('"Xodimlar": a double click on "Qo\'shish" creates one account and shows no error', async () => {
    await openTab("users", "return !!document.querySelector('main form')", "the staff screen");
    const fields = await session.execute("return [...document.querySelectorAll('main form input')].map((i) => i.getAttribute('type') ?? 'text')");
    assert.ok(fields.length >= 4, `the form's fields: ${fields}`);
    await click("main form input");
    await sleep(300);
    type("ustanovkachi_jamshid");
    keys("Tab");
    type("parol123");
    keys("Tab");
    type("Ustanovkachi");
    keys("Escape", "Tab", "Tab");
    type("4500000");
    const before = (await ok("get_users")).length;
    await click("main form button[type=submit]", "Qo'shish", { double: true });
    const stored = async () => (await ok("get_users")).filter((u) => u.username === "ustanovkachi_jamshid").length;
    for (let i = 0; i < 50 && (await stored()) === 0; i++) await sleep(100);
    await sleep(1500);
    shot("staff-after-double-click");
    assert.equal(await stored(), 1, "one account");
    assert.equal((await ok("get_users")).length, before + 1);
    assert.doesNotMatch(await session.execute("return document.body.innerText"), /UNIQUE/);
  });

  it('"Ombor": a double click on the receipt\'s confirm takes it in once and opens no delete confirmation', async () => {
    const id = await ok("create_material", { name: "Banner (qalin) 510 g/m² laminatsiyalangan", unit: "m2", initialQuantity: 10 });
    await openTab("inventory", "return [...document.querySelectorAll('main tr')].some((r) => r.textContent.includes('Banner (qalin) 510'))", "the stock screen");
    await session.execute("[...document.querySelectorAll('main tr')].find((r) => r.textContent.includes('Banner (qalin) 510')).querySelector('button').dataset.receipt = ''");
    await click("button[data-receipt]");
    await until("return document.activeElement?.getAttribute('aria-label') === 'Kirim miqdori'", "the receipt field");
    type("5");
    await click('button[aria-label="Kirim"]', null, { double: true });
    const stock = async () => (await ok("get_materials")).find((m) => m.id === id)?.stock;
    for (let i = 0; i < 50 && (await stock()) !== 15; i++) await sleep(100);
    await sleep(1500);
    shot("stock-after-double-click");
    assert.equal(await stock(), 15, "one receipt of 5");
    assert.equal(await session.execute("return !!document.querySelector('[role=dialog],[role=alertdialog]')"), false, "no confirmation opened");
  });

  it('after "Yakunlash" a double click on its confirm completes the order and opens no delete confirmation', async () => {
    const items = [{ service_id: 1, quantity: 1, price: 726250 }];
    const orders = [];
    for (let i = 0; i < 3; i++) orders.push(await ok("create_order", { customerId: customer, items, paymentType: "naqd", initialPayment: 0 }));
    for (const orderId of orders) await ok("update_order_status", { orderId, status: "pechatda", reasonForRework: null, printerId: null });
    await openTab("customers", "return !document.querySelector('[data-testid=screen-loading]')", "the customers screen");
    await openTab("orders", "return !!document.querySelector('button[title=Yakunlash]')", "the desk with its rows");
    await click("button[title=Yakunlash]");
    await until("return [...document.querySelectorAll('[role=dialog],[role=alertdialog]')].some((d) => d.textContent.includes('Yakunlash'))", "the completion question");
    await click("[role=dialog] button, [role=alertdialog] button", "Tasdiqlash", { double: true });
    await until("return !document.querySelector('[role=dialog],[role=alertdialog]') || [...document.querySelectorAll('[role=dialog],[role=alertdialog]')].some((d) => d.textContent.includes(\"o'chirish\"))", "the question to close");
    await sleep(1500);
    shot("complete-after-double-click");
    assert.equal(await dialogOpen("Buyurtmani o'chirish"), false, "no delete confirmation");
    const active = await ok("get_active_orders");
    const statuses = orders.map((id) => active.find((o) => o.id === id)?.status ?? "gone");
    assert.equal(statuses.filter((s) => s === "Yakunlangan").length, 1, `one order completed: ${statuses}`);
    assert.equal(statuses.filter((s) => s === "gone").length, 0, `none deleted: ${statuses}`);
  });

  const cancelFocused = "const a = document.activeElement; return a?.tagName === 'BUTTON' && a.textContent.trim() === 'Bekor qilish'";
  for (const theme of ["light", "dark"]) {
    it(`the keyboard's focus ring shows around "Bekor qilish" in a confirmation (${theme} theme)`, async () => {
      const dark = await session.execute("return document.documentElement.classList.contains('dark')");
      if (dark !== (theme === "dark")) {
        await click('[data-testid="theme-switch"]');
        await sleep(800);
      }
      await until("return !!document.querySelector('button[title=\"O\\'chirish\"]')", "a row's delete button");
      await click("button[title=\"O'chirish\"]");
      await until("return [...document.querySelectorAll('[role=dialog] button,[role=alertdialog] button')].some((b) => b.textContent.includes('Bekor qilish'))", "the delete question");
      await sleep(400);
      const cancel = await box("[role=dialog] button, [role=alertdialog] button", "Bekor qilish");
      const unfocused = await session.execute("const b = [...document.querySelectorAll('[role=dialog] button,[role=alertdialog] button')].find((x) => x.textContent.includes('Bekor qilish')); return document.activeElement !== b");
      const ringBefore = unfocused ? indigoAround(cancel) : null;
      for (let i = 0; i < 6; i++) {
        const focused = await session.execute(cancelFocused);
        if (focused) break;
        keys("Tab");
        await sleep(200);
      }
      try {
        assert.equal(await session.execute(cancelFocused), true, "Tab reaches Bekor qilish");
        await sleep(300);
        shot(`focus-ring-${theme}`);
        const ring = indigoAround(cancel);
        assert.ok(ring > 2 * (cancel.w + cancel.h), `${theme}: ${ring} indigo pixels around the focused button (${cancel.w}x${cancel.h})`);
        if (ringBefore !== null) assert.ok(ringBefore < ring / 4, `${theme}: ${ringBefore} indigo pixels there before the focus`);
      } finally {
        keys("Escape");
        await until("return !document.querySelector('[role=dialog],[role=alertdialog]')", "the question to close");
      }
    });
  }

  it("a refused amount under the payment panel's field moves nothing below it", async () => {
    await until("return !!document.querySelector('[data-testid=payment-panel]')", "the payment panel");
    const pay = "[data-testid=payment-panel] button";
    const payText = await session.execute(`return [...document.querySelectorAll('${pay}')].pop().textContent.trim()`);
    const amount = '[data-testid=payment-panel] input[placeholder="0"]';
    await box(amount);
    const before = await box(pay, payText, { scroll: false });
    const picture = pixels(before);
    await click(amount, null, { scroll: false });
    await sleep(300);
    type("12,5");
    await until("return !!document.querySelector('[data-testid=payment-panel] [data-testid=amount-problem]')", "the refusal");
    await sleep(400);
    shot("refusal-reserved-line");
    const afterBox = await box(pay, payText, { scroll: false });
    assert.deepEqual(afterBox, before, "the button keeps its place");
    assert.ok(pixels(afterBox).equals(picture), "the button's pixels on the X screen are the same");
  });

  it('designer board: a double click on "Qabul qilish" takes the order into design and no further', async () => {
    const designerId = await ok("create_user", { username: "dizayner_madina", passwordHash: "parol123", role: "dizayner", baseSalary: 0 });
    const orderId = await ok("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 2, price: 363125 }], paymentType: "naqd", initialPayment: 0 });
    await ok("assign_to_designer", { orderId, designerId });
    await click("aside button", "Chiqish");
    await until("return !!document.querySelector('input[type=password]')", "the login screen");
    await signIn("dizayner_madina", "parol123");
    const tile = `[data-own=true] article[data-order-id="${orderId}"] button`;
    await until(`return !!document.querySelector('${tile}')`, "the own card's tile");
    await click(tile, "Qabul qilish", { double: true });
    const status = async () => (await ok("get_active_orders")).find((o) => o.id === orderId)?.status;
    for (let i = 0; i < 50 && (await status()) === "Dizaynerga yuborildi"; i++) await sleep(100);
    await sleep(1500);
    shot("designer-after-double-click");
    assert.equal(await status(), "Dizayn jarayonida");
    assert.equal(await session.execute(`return [...document.querySelectorAll('${tile}')].some((b) => b.textContent.includes('Adminga yuborish'))`), true, "the next step waits for its own click");
  });
});
