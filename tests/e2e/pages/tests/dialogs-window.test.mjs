// The dialogs and the keyboard in the real window: WebKitGTK under Xvfb with
// openbox, every click and key an X event (xdotool), the page read through
// WebKitWebDriver and the X screen. The blur behind a dialog never outlives
// it, whatever the theme does meanwhile; the keyboard never loses its place.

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
  managed = await openManagedWindow("dialogs", "1366x768x24");
  ({ window, session, xenv } = managed);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await managed?.stop();
});

async function rpc(command, payload) {
  const res = await fetch(`http://127.0.0.1:${window.port}/api/rpc`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ command, payload, companyId: "COMP-E2E" }),
  });
  return res.json();
}

async function ok(command, payload) {
  const reply = await rpc(command, payload);
  assert.equal(reply.success, true, `${command}: ${JSON.stringify(reply)}`);
  return reply.data;
}

const xdo = (...args) => managed.xdo(...args);
const keys = (...names) => managed.keys(...names);
const type = (text) => managed.type(text);

/** Where the page's (0, 0) lies on the X screen. */
const pageOrigin = () => managed.pageOrigin();

/** Where on the X screen the centre of the first element `selector` finds whose text holds `text` (any, without it) lies, scrolled into view. */
async function locate(selector, text) {
  const find = `const [selector, text] = arguments;
    const el = [...document.querySelectorAll(selector)].find((e) => text == null || e.textContent.includes(text));`;
  const found = await session.execute(`${find} if (el) el.scrollIntoView({ block: "center" }); return !!el;`, [selector, text]);
  assert.ok(found, `nothing to click at ${selector} ${text ?? ""}`);
  await sleep(250); // the scroll lands before the element is measured
  const at = await session.execute(`${find} const r = el.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`, [selector, text]);
  const origin = await pageOrigin();
  return { x: Math.round(origin.x + at.x), y: Math.round(origin.y + at.y) };
}

/** An X click on the centre of the first element `selector` finds whose text holds `text` (any, without it). */
async function click(selector, text) {
  const at = await locate(selector, text);
  xdo("mousemove", String(at.x), String(at.y), "click", "1");
}

const ADD_CUSTOMER = "return [...document.querySelectorAll('main button')].some((b) => b.textContent.includes(\"Yangi qo'shish\"))";
const active = () => session.execute("const a = document.activeElement; return a ? (a.getAttribute('aria-label') ?? a.getAttribute('placeholder') ?? a.textContent.trim().slice(0, 40) ?? a.tagName) : null");
const shot = (name) => writeFileSync(join(artifacts, `window-dialogs-${name}.png`), execFileSync("import", ["-window", "root", "png:-"], { env: xenv, maxBuffer: 64 << 20 }));

/** waitUntil, with a picture of the screen when it never happens. */
async function until(script, what) {
  try {
    await waitUntil(session, script, what);
  } catch (error) {
    shot(`failed-${what.replace(/\W+/g, "-")}`);
    throw error;
  }
}

/**
 * How sharp the page's sidebar is on the X screen: the count of pixel pairs
 * side by side whose grey differs by more than 90. Its menu's text gives
 * hundreds; blurred by 8 px, none.
 */
async function sidebarSharpness() {
  const origin = await pageOrigin();
  const raw = execFileSync("import", ["-window", "root", "-crop", `200x300+${origin.x + 20}+${origin.y + 90}`, "-depth", "8", "gray:-"], { env: xenv, maxBuffer: 1 << 24 });
  let edges = 0;
  for (let y = 0; y < 300; y++) {
    for (let x = 0; x < 199; x++) if (Math.abs(raw[y * 200 + x] - raw[y * 200 + x + 1]) > 90) edges++;
  }
  return edges;
}

const blurredParts = () =>
  session.execute("return [...document.querySelectorAll('[data-page]')].filter((el) => getComputedStyle(el).filter !== 'none').map((el) => el.tagName.toLowerCase())");

/** The windows straight under the X root that are drawn: the frames openbox manages, and GTK's tooltips and menus. */
function drawnTopWindows() {
  const tree = execFileSync("xwininfo", ["-root", "-children"], { env: xenv, encoding: "utf8" });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.filter((id) => {
    try {
      return /Map State: IsViewable/.test(execFileSync("xwininfo", ["-id", id], { env: xenv, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
    } catch {
      return false; // gone meanwhile
    }
  });
}

describe("dialogs in the real window", () => {
  it("signs in with the keyboard", async () => {
    await click('input[placeholder="Loginni kiriting"]');
    await sleep(300);
    type("admin");
    keys("Tab");
    type(adminPassword);
    keys("Return");
    await until("return !!document.querySelector('aside [data-tab]')", "the shell");
    await until(ADD_CUSTOMER, "the desk");
  });

  it("the blur behind the quick-add dialog goes with it, right after a theme change, in both themes", async () => {
    const sharp = await sidebarSharpness();
    assert.ok(sharp > 50, `the sidebar's text before any dialog: ${sharp} edges`);
    for (let round = 0; round < 4; round++) {
      const name = `Tez Mijoz ${round}`;
      await click('[data-testid="theme-switch"]');
      await sleep(150 + 200 * round);
      await click("button", "Yangi qo'shish");
      await until("return document.activeElement?.placeholder === 'Mijoz ismini kiriting...'", "the quick-add name field");
      type(name);
      keys("Tab");
      type(`+99890555000${round}`);
      keys("Return");
      await until("return !document.querySelector('[aria-labelledby=quick-add-title]')", "the dialog to close");
      const stored = await ok("get_customers");
      assert.ok(stored.some((c) => c.name === name), `${name} stored`);
      await sleep(1500);
      const dark = await session.execute("return document.documentElement.classList.contains('dark')");
      writeFileSync(join(artifacts, `window-blur-after-quick-add-${round}-${dark ? "dark" : "light"}.png`), execFileSync("import", ["-window", "root", "png:-"], { env: xenv, maxBuffer: 64 << 20 }));
      assert.deepEqual(await blurredParts(), [], `round ${round}: parts still blurred`);
      assert.equal(await session.execute("return document.documentElement.hasAttribute('data-blurred')"), false);
      const edges = await sidebarSharpness();
      assert.ok(edges > sharp / 2, `round ${round} (${dark ? "dark" : "light"}): the sidebar on the screen has ${edges} sharp edges, ${sharp} before`);
    }
  });

  it("a service suggestion is taken with the arrow keys and Enter; after the line is added the keyboard is back in the name field", async () => {
    await ok("create_service", { name: "Banner klassik", price: 45000 });
    await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
    // The desk reads its services when it opens: open it afresh.
    await session.execute("document.querySelector('[data-tab=\"customers\"]').click()");
    await until("return !document.querySelector('[data-testid=screen-loading]')", "the customers screen");
    await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
    await until("return [...document.querySelectorAll('#service-names option')].some((o) => o.value === 'Banner klassik')", "the suggestion list");
    await click('input[aria-label="Xizmat nomi"]');
    await sleep(300);
    type("Banner kl");
    await sleep(600);
    keys("Down");
    await sleep(300);
    keys("Return");
    await until("return document.querySelector('input[aria-label=\"Xizmat nomi\"]').value === 'Banner klassik'", "the suggestion taken");
    assert.equal(await session.execute("return document.querySelector('input[aria-label=\"Narxi\"]').value"), "45000");
    const linesBefore = await session.execute("return document.body.innerText.split('Banner klassik').length");
    // To the button with Tab (price, quantity, unit, the button), then Enter.
    keys("Tab", "Tab", "Tab", "Tab");
    assert.match(await active(), /Savatchaga qo'shish/);
    keys("Return");
    await until(`return document.body.innerText.split('Banner klassik').length > ${linesBefore} && document.querySelector('input[aria-label="Xizmat nomi"]').value === ''`, "the line in the cart");
    assert.equal(await active(), "Xizmat nomi");
    type("Keyingi");
    await until("return document.querySelector('input[aria-label=\"Xizmat nomi\"]').value === 'Keyingi'", "the next name typed");
  });

  it("the assistant's panel opens with the keyboard in its question field", async () => {
    await click('[data-testid="assistant-open"]');
    await until("return !!document.querySelector('[data-testid=assistant-panel]')", "the panel");
    type("salom");
    await sleep(500);
    assert.equal(await session.execute("return document.querySelector('[data-testid=assistant-panel] input').value"), "salom");
    await click('[data-testid="assistant-close"]');
    await until("return !document.querySelector('[data-testid=assistant-panel]')", "the panel to close");
  });

  it("Enter in the stock receipt field takes the receipt in", async () => {
    const id = await ok("create_material", { name: "Vinil plyonka", unit: "m2", initialQuantity: 10 });
    await session.execute("document.querySelector('[data-tab=\"inventory\"]').click()");
    await until("return [...document.querySelectorAll('main tr')].some((r) => r.textContent.includes('Vinil plyonka'))", "the stock screen");
    await session.execute("[...document.querySelectorAll('main tr')].find((r) => r.textContent.includes('Vinil plyonka')).querySelector('button').dataset.receipt = ''");
    await click("button[data-receipt]");
    await until("return document.activeElement?.getAttribute('aria-label') === 'Kirim miqdori'", "the receipt field");
    type("5");
    keys("Return");
    const stock = async () => (await ok("get_materials")).find((m) => m.id === id)?.stock;
    for (let i = 0; i < 50 && (await stock()) !== 15; i++) await sleep(100);
    assert.equal(await stock(), 15);
  });

  it("after the manual debt's error card Esc closes the card, then the dialog", async () => {
    await session.execute("document.querySelector('[data-tab=\"debts\"]').click()");
    await until("return [...document.querySelectorAll('main button')].some((b) => b.textContent.trim() === \"+ Qo'shish\")", "the debts screen");
    await click("button", "+ Qo'shish");
    await until("return !!document.querySelector('[aria-labelledby=manual-debt-title]')", "the manual debt dialog");
    await session.execute(
      `const select = document.querySelector('[aria-labelledby=manual-debt-title] select');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, select.options[1].value);
      select.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await click('[aria-labelledby=manual-debt-title] input[placeholder="0"]');
    await sleep(300);
    type("5000");
    keys("Return");
    await until("return !!document.querySelector('[data-testid=result-toast]')", "the result card");
    keys("Escape");
    await sleep(500);
    assert.equal(await session.execute("return !!document.querySelector('[data-testid=result-toast]')"), false, "the card answers Esc");
    assert.equal(await session.execute("return !!document.querySelector('[aria-labelledby=manual-debt-title]')"), true, "the dialog stays under it");
    keys("Escape");
    await until("return !document.querySelector('[aria-labelledby=manual-debt-title]')", "the dialog to answer Esc");
    assert.deepEqual(await blurredParts(), []);
  });

  it("no scroll bar of the page is painted over an open dialog", async () => {
    const customer = (await ok("get_customers"))[0].id;
    for (let i = 0; i < 25; i++) await ok("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 20000 }], paymentType: "nasiya", initialPayment: 0 });
    await session.execute("document.querySelector('[data-tab=\"customers\"]').click()");
    await until("return !document.querySelector('[data-testid=screen-loading]')", "the customers screen");
    await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
    await until("return document.querySelectorAll('button[aria-label=Tahrirlash]').length > 10", "the active list");
    // The list scrolled a little, as a person does before opening a row: its bar is drawn.
    const scrolled = await session.execute(
      `const list = document.querySelector('button[aria-label=Tahrirlash]').closest('.overflow-auto');
      list.scrollIntoView({ block: "end" });
      list.scrollTop = 120;
      return list.scrollTop;`,
    );
    assert.ok(scrolled > 0);
    await sleep(300);
    await session.execute("[...document.querySelectorAll('button[aria-label=Tahrirlash]')].find((b) => b.getBoundingClientRect().top > 100).click()");
    await until("return !!document.querySelector('[aria-labelledby=order-edit-title]')", "the edit dialog");
    await sleep(1500);
    const card = await session.execute("const r = document.querySelector('[aria-labelledby=order-edit-title]').getBoundingClientRect(); return { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) }");
    const origin = await pageOrigin();
    const raw = execFileSync("import", ["-window", "root", "-crop", `${card.w - 8}x${card.h - 8}+${origin.x + card.x + 4}+${origin.y + card.y + 4}`, "-depth", "8", "gray:-"], { env: xenv, maxBuffer: 1 << 26 });
    const w = card.w - 8;
    const h = card.h - 8;
    // A scroll thumb is a column of another grey than the card, some 150 px
    // long; the card's own lines are field borders, none as tall as 120 px.
    const card0 = raw[20 * w + 20];
    let longest = 0;
    for (let x = 0; x < w; x++) {
      let run = 0;
      for (let y = 0; y < h; y++) {
        run = Math.abs(raw[y * w + x] - card0) > 20 ? run + 1 : 0;
        longest = Math.max(longest, run);
      }
    }
    shot("edit-dialog-over-the-list");
    assert.ok(longest < 120, `a column ${longest} px long of another grey inside the dialog`);
    assert.equal(await session.execute("return document.querySelector('button[aria-label=Tahrirlash]').closest('.overflow-auto').scrollTop"), scrolled);
    keys("Escape");
    await until("return !document.querySelector('[aria-labelledby=order-edit-title]')", "the edit dialog to close");
    assert.equal(await session.execute("return document.querySelector('button[aria-label=Tahrirlash]').closest('.overflow-auto').scrollTop"), scrolled, "the list keeps its place");
  });

  it("a message box takes the keyboard: Esc closes it, and focus goes back to the field it came from", async () => {
    const customer = (await ok("get_customers"))[0].id;
    const order = await ok("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 20000 }], paymentType: "nasiya", initialPayment: 0 });
    await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
    await until("return !!document.querySelector('[data-testid=payment-panel]')", "the desk");
    await click('[data-testid=payment-panel] input[placeholder="Masalan: 1024"]');
    await sleep(300);
    type(String(order));
    keys("Tab");
    type("5000");
    keys("Return");
    await until("return !!document.querySelector('[role=alertdialog]')", "the message box");
    const row = (await ok("get_active_orders")).find((o) => o.id === order);
    assert.equal(row.paid_amount, 5000);
    assert.equal(await active(), "Yaxshi");
    keys("Escape");
    await until("return !document.querySelector('[role=alertdialog]')", "the message box to answer Esc");
    assert.equal(await active(), "0");
    assert.deepEqual(await blurredParts(), []);
  });

  it("the blur behind the order's success card goes with it when the card closes by itself, in both themes", async () => {
    const sharp = await sidebarSharpness();
    for (let round = 0; round < 2; round++) {
      const service = `Vizitka ${round}`;
      await session.execute("document.querySelector('[data-tab=\"customers\"]').click()");
      await until("return !document.querySelector('[data-testid=screen-loading]')", "the customers screen");
      await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
      await until(ADD_CUSTOMER, "the desk");
      if (round === 1) {
        await click('[data-testid="theme-switch"]');
        await sleep(400);
      }
      await click('[data-testid=customer-picker] input[role=combobox]');
      await until("return document.activeElement?.placeholder === 'Qidirish...' || !!document.querySelector('[data-testid=customer-picker] [role=listbox]')", "the customer list");
      await click("[data-testid=customer-picker] [role=option]", "Tez Mijoz 0");
      await click('input[aria-label="Xizmat nomi"]');
      await sleep(300);
      type(service);
      await click('input[aria-label="Narxi"]');
      await sleep(200);
      keys("ctrl+a");
      type("15000");
      await click("button", "Savatchaga qo'shish");
      await until(`return document.querySelector('[data-testid=cart]')?.textContent.includes(${JSON.stringify(service)})`, "the line in the cart");
      const before = (await ok("get_active_orders")).length;
      await click("button", "Buyurtmani Tasdiqlash");
      await until("return document.querySelector('[data-testid=result-toast]')?.textContent.includes('Buyurtma yaratildi')", "the success card");
      assert.equal((await ok("get_active_orders")).length, before + 1, "the order stored");
      await until("return document.documentElement.hasAttribute('data-blurred')", "the blur behind the card");
      await until("return !document.querySelector('[data-testid=result-toast]')", "the card to close by itself");
      await sleep(1500);
      const dark = await session.execute("return document.documentElement.classList.contains('dark')");
      shot(`after-order-saved-${round}-${dark ? "dark" : "light"}`);
      assert.deepEqual(await blurredParts(), [], `round ${round}: parts still blurred`);
      assert.equal(await session.execute("return document.documentElement.hasAttribute('data-blurred')"), false);
      const edges = await sidebarSharpness();
      assert.ok(edges > sharp / 2, `round ${round} (${dark ? "dark" : "light"}): the sidebar on the screen has ${edges} sharp edges, ${sharp} before`);
    }
  });

  it("a row action's tooltip goes when its click opens the confirm dialog, and does not come back over it", async () => {
    const customer = (await ok("get_customers"))[0].id;
    const order = await ok("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 1, price: 20000 }], paymentType: "nasiya", initialPayment: 0 });
    await ok("update_order_status", { orderId: order, status: "pechatda", reasonForRework: null, printerId: null });
    await session.execute("document.querySelector('[data-tab=\"customers\"]').click()");
    await until("return !document.querySelector('[data-testid=screen-loading]')", "the customers screen");
    await session.execute("document.querySelector('[data-tab=\"orders\"]').click()");
    const row = `[...document.querySelectorAll('main tr')].find((r) => r.textContent.includes('#${order}'))`;
    await until(`return !!${row}?.querySelector('button[title=Yakunlash]')`, "the order's row");
    await session.execute(`${row}.querySelector('button[title=Yakunlash]').dataset.hover = ''`);
    const at = await locate("button[data-hover]");
    xdo("mousemove", String(at.x - 40), String(at.y - 40));
    await sleep(500);
    const plain = drawnTopWindows();
    xdo("mousemove", String(at.x), String(at.y));
    let tooltip = [];
    for (let i = 0; i < 40 && tooltip.length === 0; i++) {
      await sleep(100);
      tooltip = drawnTopWindows().filter((id) => !plain.includes(id));
    }
    shot("tooltip-before-click");
    assert.equal(tooltip.length, 1, "the button's tooltip is drawn while the pointer rests on it");
    xdo("click", "1");
    await until("return [...document.querySelectorAll('[role=dialog], [role=alertdialog]')].some((d) => d.textContent.includes('Ushbu buyurtmani yakunlangan deb belgilaysizmi?'))", "the confirm dialog");
    await sleep(1000);
    assert.deepEqual(drawnTopWindows().filter((id) => tooltip.includes(id)), [], "the tooltip is gone once the dialog is open");
    // The hand rests and shifts a little on the dialog: no tooltip of the page behind comes up.
    xdo("mousemove", String(at.x + 2), String(at.y + 1));
    await sleep(2000);
    shot("tooltip-over-confirm");
    assert.deepEqual(drawnTopWindows().filter((id) => !plain.includes(id)), [], "nothing drawn over the dialog");
    keys("Escape");
    await until("return !document.querySelector('[role=dialog], [role=alertdialog]')", "the dialog to close");
    const status = (await ok("get_active_orders")).find((o) => o.id === order)?.status;
    assert.equal(status, "pechatda", "cancelled: the order is as it was");
  });

  it("the edit dialog's empty deadline draws nothing, and a partly typed one is refused on the screen", async () => {
    const order = Math.max(...(await ok("get_active_orders")).map((o) => o.id));
    const row = `[...document.querySelectorAll('main tr')].find((r) => r.textContent.includes('#${order}'))`;
    await until(`return !!${row}?.querySelector('button[aria-label=Tahrirlash]')`, "the order's row");
    await session.execute(`${row}.querySelector('button[aria-label=Tahrirlash]').dataset.edit = ''`);
    await click("button[data-edit]");
    await until("return !!document.querySelector('[aria-labelledby=order-edit-title] [role=group][aria-label=Muddat]')", "the edit dialog");
    const parts = "[...document.querySelectorAll('[aria-labelledby=order-edit-title] [role=group][aria-label=Muddat] [role=spinbutton]')]";
    assert.deepEqual(await session.execute(`return ${parts}.map((p) => p.hasAttribute('data-placeholder') && getComputedStyle(p).color)`), Array(5).fill("rgba(0, 0, 0, 0)"), "the empty field draws no text");
    // Focused as the Tab key does: the day typed alone leaves the field partly filled.
    await session.execute(`${parts}[0].focus()`);
    await sleep(300);
    type("20");
    await sleep(600);
    assert.deepEqual(await session.execute(`return ${parts}.map((p) => p.hasAttribute('data-placeholder') ? "" : p.textContent)`), ["20", "", "", "", ""], "the typed day is drawn");
    assert.notEqual(await session.execute(`return getComputedStyle(${parts}[0]).color`), "rgba(0, 0, 0, 0)", "the typed day is drawn");
    await click("[aria-labelledby=order-edit-title] button", "Saqlash");
    await until("return document.querySelector('[data-testid=deadline-problem]')?.textContent.startsWith(\"Muddat to'liq kiritilmagan\")", "the deadline named under the field");
    await sleep(500);
    shot("edit-dialog-partial-deadline");
    assert.equal(await session.execute("return !!document.querySelector('[aria-labelledby=order-edit-title]')"), true, "the dialog stays");
    assert.equal((await ok("get_order_by_id", { orderId: order })).deadline ?? null, null, "nothing saved");
    keys("Escape");
    await until("return !document.querySelector('[aria-labelledby=order-edit-title]')", "the edit dialog to close");
  });

  it("the corporate approval asks in the application's own box, titled Brovan Telsima: Escape keeps the order, Enter approves it", async () => {
    const company = await ok("create_customer", { name: '"Toshkent Reklama Poligrafiya Markazi" MChJ', phone: "+998 71 200 45 60", address: "", notes: "" });
    const order = await ok("create_corporate_order", { customerId: company, items: [{ service_id: 1, quantity: 1, price: 726_250 }], paymentType: "perechisleniya", initialPayment: 0 });
    await session.execute("document.querySelector('[data-tab=\"corporate\"]').click()");
    const row = `[...document.querySelectorAll('main tr')].find((r) => r.textContent.includes('#${order}'))`;
    await until(`return !!${row}?.querySelector('button[title="To\\'lovni avtomatik yopish va ishga tushirish"]')`, "the order's approve button");
    await session.execute(`${row}.querySelector('button[title="To\\'lovni avtomatik yopish va ishga tushirish"]').dataset.approve = ''`);
    const titled = (name) => xdo("search", "--onlyvisible", "--name", name).trim().split("\n").filter(Boolean);
    // A box the window shows: a second visible window of the application's title, nothing of WebKit's.
    const waitForBox = async (open) => {
      for (let i = 0; i < 100; i++) {
        let count = 0;
        try {
          count = titled("^Brovan Telsima$").length;
        } catch {
          // xdotool answers 1 when nothing matches
        }
        if ((count === 2) === open) return;
        await sleep(100);
      }
      throw new Error(`the box never ${open ? "opened" : "closed"}`);
    };
    const webkitBoxes = () => {
      try {
        return titled("JavaScript");
      } catch {
        return [];
      }
    };
    for (const [key, status] of [
      ["Escape", "To'lov kutilmoqda"],
      ["Return", "Yangi"],
    ]) {
      await click("button[data-approve]");
      // No WebDriver call while the box is up: the page waits for its answer.
      await waitForBox(true);
      await sleep(700);
      shot(`approval-box-${key}`);
      assert.deepEqual(webkitBoxes(), [], "no box of WebKit's own");
      keys(key);
      await waitForBox(false);
      for (let i = 0; i < 50 && (await ok("get_order_by_id", { orderId: order })).status !== status; i++) await sleep(100);
      assert.equal((await ok("get_order_by_id", { orderId: order })).status, status, `after ${key}`);
    }
  });

  it("an empty required field is refused in Uzbek, in the staff form, from an X click on its button", async () => {
    await session.execute("document.querySelector('[data-tab=\"users\"]').click()");
    await until("return !!document.querySelector('main form button[type=submit]')", "the staff form");
    await click("main form button[type=submit]");
    await until("return !!document.querySelector('main form :invalid')", "the refused field");
    await sleep(800);
    shot("required-field-refused");
    const refused = await session.execute("const el = document.activeElement; return [el.matches(':invalid'), el.validationMessage]");
    assert.deepEqual(refused, [true, "Iltimos, ushbu maydonni to'ldiring."]);
  });
});
