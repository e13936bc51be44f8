// The desks and the debts screen in the real window (WebKitGTK under Xvfb,
// pointer and keys as X events through xdotool) at the counter's window
// sizes, both themes, with 200 orders and hostile names: a row's id,
// customer, amounts, status and every action are on the screen at once and
// nothing lies over them; a click at an action's centre reaches the action,
// not the list's overlay scroll bar; cart lines break between words; a
// screen opens at its top and the stock receipt moves no column.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { DEBT_CELLS, DEBT_ROW, DESK_CELLS, DESK_ROW, ROW_PARTS } from "../lib/fitChecks.mjs";
import { sleep } from "../lib/harness.mjs";
import { openWindow, resizePage, setTheme, signInAsAdmin, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

const LONG_NAME = "Uzun".repeat(2500);
const MARKUP = '<img src=x onerror="window.__owned=1"><b>Qalin</b> & "qo\'shtirnoq"';
const EMOJI = "🎉🖨️👨‍👩‍👧‍👦".repeat(300);
const SERVICES = [
  "Banner bosish laminatsiya bilan qalin material ko'cha uchun",
  "Vizitka dizayni va chop etish ikki tomonlama rangli qog'ozda",
  "Orakal kesish va yopishtirish do'kon oynasiga montaj bilan",
];
const SIZES = [
  [1024, 768],
  [1366, 768],
];
const DESKS = ["orders", "corporate", "dealers"];

let window;
let session;

const x = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: window.display } });
const waitFor = (script, what) => waitUntil(session, script, what);

const rpc = (command, payload) => window.ok(command, payload);

before(async () => {
  window = await openWindow("desk-layout", "1366x768x24");
  session = window.session;
  await waitFor("return !!document.querySelector('input[type=password]')", "the login screen");
  for (const name of SERVICES) await rpc("create_service", { name, price: 70000 });
  const customers = [];
  for (const name of [LONG_NAME, MARKUP, EMOJI, "Muxlisa Karimova"]) {
    customers.push(await rpc("create_customer", { name, phone: `+99890${String(customers.length).padStart(7, "0")}`, address: LONG_NAME, notes: MARKUP }));
  }
  // On credit, so the debts screen has as many rows; the newest (first in
  // both lists) carries the longest texts.
  // Every fourth a company's cash order, which starts as "Yangi" and offers send-to-print.
  for (let i = 0; i < 200; i++) {
    await rpc(i % 4 === 0 ? "create_corporate_order" : "create_order", {
      customerId: customers[(i + 1) % customers.length],
      items: [{ service_id: 1, quantity: 3, price: 12_500_000, unit: "dona" }],
      taskDescription: i === 199 ? `${EMOJI}\n${LONG_NAME}` : null,
      paymentType: i % 4 === 0 ? "naqd" : "nasiya",
      // Every third debt is overdue: its badge is the widest.
      debtDeadline: i % 3 === 1 ? "2020-01-01T00:00:00.000Z" : "2031-01-01T00:00:00.000Z",
      initialPayment: 1_000_000,
    });
  }
  await signInAsAdmin(session);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await window?.stop();
});

const resize = (width, height) => resizePage(session, width, height);

async function openTab(tab) {
  await session.execute(`document.querySelector('[data-tab="${tab}"]').click();`);
  await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
}

/** Two frames, so the X screen shows what the page last laid out. */
const drawn = () => session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))");

const SEND_ROW = `${DESK_ROW}:has(button[title="Pechatga yuborish / Tasdiqlash"])`;
// A row with its cells, not the empty-list line shown while the debts load.
const OVERDUE_ROW = `${DEBT_ROW}:has([data-look=overdue])`;

describe("the real window at the counter's sizes", () => {
  for (const [width, height] of SIZES) {
    it(`${width}x${height}, both themes: each desk's and the debts' first row shows every part at once, nothing over it, no sideways scrolling`, async () => {
      await resize(width, height);
      const faults = [];
      for (const dark of [false, true]) {
        await setTheme(session, dark);
        const theme = dark ? "dark" : "light";
        for (const tab of DESKS) {
          await openTab(tab);
          await waitFor(`return !!document.querySelector(${JSON.stringify(DESK_ROW)})`, `the ${tab} list`);
          const seen = await session.execute(ROW_PARTS, [DESK_ROW, DESK_CELLS]);
          assert.ok(seen.buttons >= 2, `${tab}: ${seen.buttons} buttons`);
          // The 10,000-character names and task stay a few lines tall.
          assert.ok(seen.height < 160, `${tab}: a row of ${seen.height} px`);
          faults.push(...seen.faults.map((f) => `${tab} ${theme}: ${f}`));
          await drawn();
          writeFileSync(join(artifacts, `window-desk-${tab}-${width}x${height}-${theme}.png`), await session.screenshot());
        }
        await openTab("debts");
        await waitFor(`return !!document.querySelector(${JSON.stringify(OVERDUE_ROW)})`, "the debts list");
        for (const row of [DEBT_ROW, OVERDUE_ROW]) {
          const seen = await session.execute(ROW_PARTS, [row, DEBT_CELLS]);
          assert.ok(seen.buttons >= 1, `debts: ${seen.buttons} buttons`);
          assert.ok(seen.height < 200, `debts: a row of ${seen.height} px`);
          faults.push(...seen.faults.map((f) => `debts ${theme}${row === OVERDUE_ROW ? " (overdue)" : ""}: ${f}`));
        }
        await drawn();
        writeFileSync(join(artifacts, `window-debts-${width}x${height}-${theme}.png`), await session.screenshot());
      }
      assert.deepEqual(faults, []);
    });
  }
});

/** Where the page's (0, 0) is on the X screen, read from a pointer move made with X input. */
async function pageOrigin() {
  await session.execute("window.__moved = null; addEventListener('mousemove', (e) => (window.__moved = [e.screenX, e.screenY, e.clientX, e.clientY]), { once: true });");
  x("mousemove", "300", "300");
  x("mousemove", "301", "301");
  await waitFor("return window.__moved !== null", "the pointer's move");
  const [, , clientX, clientY] = await session.execute("return window.__moved");
  return { left: 301 - clientX, top: 301 - clientY };
}

/** An X click at a page point, the pointer coming in from the left as a hand does. */
async function clickAt(origin, px, py) {
  const sx = Math.round(origin.left + px);
  const sy = Math.round(origin.top + py);
  for (const dx of [60, 30, 10, 0]) {
    x("mousemove", String(sx - dx), String(sy));
    await sleep(40);
  }
  await sleep(250);
  x("click", "1");
}

describe("X input on the desk", () => {
  for (const [width, height] of SIZES) {
    it(`${width}x${height}: a click at the centre of the first row's send-to-print action opens its dialog and scrolls nothing`, async () => {
      await resize(width, height);
      await setTheme(session, false);
      await openTab("orders");
      await waitFor(`return !!document.querySelector(${JSON.stringify(SEND_ROW)})`, "a row to send to print");
      const origin = await pageOrigin();
      const target = await session.execute(`
        const row = document.querySelector(arguments[0]);
        row.scrollIntoView({ block: "center" });
        const button = row.querySelector('button[title="Pechatga yuborish / Tasdiqlash"]');
        const r = button.getBoundingClientRect();
        const box = row.closest("[data-testid=active-orders-scroll]");
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, boxRight: box.getBoundingClientRect().right, scrollTop: box.scrollTop };
      `, [SEND_ROW]);
      await drawn();
      await clickAt(origin, target.x, target.y);
      await waitFor("return !!document.querySelector('[role=dialog]')", "the send-to-print dialog");
      const after = await session.execute("return document.querySelector('[data-testid=active-orders-scroll]').scrollTop");
      assert.equal(after, target.scrollTop, `the list scrolled (the action's centre ${Math.round(target.boxRight - target.x)} px from the box's right edge)`);
      x("key", "Escape");
      await waitFor("return !document.querySelector('[role=dialog]')", "the dialog closing");
    });
  }

  it("1024x768: cart lines of long service names break only between words; their sums and delete buttons are in view", async () => {
    await resize(1024, 768);
    await openTab("orders");
    const origin = await pageOrigin();
    for (const name of SERVICES) {
      const field = await session.execute(`
        const el = document.querySelector('input[aria-label="Xizmat nomi"]');
        el.scrollIntoView({ block: "center" });
        const r = el.getBoundingClientRect();
        return { x: r.left + 20, y: r.top + r.height / 2 };`);
      await drawn();
      await clickAt(origin, field.x, field.y);
      x("type", "--delay", "5", name);
      x("key", "Escape");
      await waitFor(`return document.querySelector('input[aria-label="Narxi"]').value !== ""`, `the price of ${name}`);
      x("key", "Return");
      await waitFor(`return document.querySelectorAll("[data-testid=cart] tbody tr button").length > ${SERVICES.indexOf(name)}`, `${name} in the cart`);
    }
    const cart = await session.execute(`
      const lines = [];
      for (const row of document.querySelectorAll("[data-testid=cart] tbody tr")) {
        row.scrollIntoView({ block: "center" });
        const text = document.createTreeWalker(row.querySelector("td"), NodeFilter.SHOW_TEXT).nextNode();
        // Where each character starts a new line of the drawn name.
        const breaks = [];
        let top = null;
        for (let i = 0; i < text.length; i++) {
          const range = document.createRange();
          range.setStart(text, i);
          range.setEnd(text, i + 1);
          const r = range.getClientRects()[0];
          if (!r) continue;
          if (top !== null && r.top > top + 2) breaks.push(text.data.slice(Math.max(0, i - 3), i) + "|" + text.data.slice(i, i + 3));
          top = r.top;
        }
        const parts = [...row.querySelectorAll("td")].slice(1).map((td) => td.querySelector("button") ?? td);
        const hidden = parts.filter((el) => {
          const r = el.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return r.right > innerWidth || !hit || !el.contains(hit) || el.scrollWidth > el.clientWidth;
        }).map((el) => el.textContent || el.getAttribute("aria-label"));
        lines.push({ breaks, hidden, sums: [...row.querySelectorAll("td")].slice(1, 4).map((td) => td.textContent.replace(/\\s/g, " ")) });
      }
      return lines;`);
    await drawn();
    writeFileSync(join(artifacts, "window-cart-1024x768.png"), await session.screenshot());
    assert.equal(cart.length, SERVICES.length);
    for (const line of cart) {
      assert.ok(line.breaks.length > 0, "a long name wraps");
      for (const at of line.breaks) assert.match(at, /^.* \|.*$|^.*\| .*$/, `a break inside a word: ${at}`);
      assert.deepEqual(line.hidden, []);
      assert.deepEqual(line.sums, ["70 000 so'm", "1", "70 000 so'm"]);
    }
    // Empty the cart for the tests after this one.
    await session.execute(`document.querySelectorAll("[data-testid=cart] button[aria-label=\\"O'chirish\\"]").forEach((b) => b.click())`);
  });
});

describe("the page keeps its place", () => {
  it("a screen opened from the menu with an X click starts at its top, wherever the last one was scrolled", async () => {
    await resize(1024, 768);
    await openTab("orders");
    await waitFor(`return !!document.querySelector(${JSON.stringify(DESK_ROW)})`, "the desk's list");
    const origin = await pageOrigin();
    const scrolled = () => session.execute("return document.scrollingElement.scrollTop");
    // The wheel over the desk's card, as a person scrolls down to the list.
    const wheel = async () => {
      const at = await session.execute("const r = document.querySelector('main h2').getBoundingClientRect(); return { x: r.left + 10, y: 300 };");
      x("mousemove", String(Math.round(origin.left + at.x)), String(Math.round(origin.top + at.y)));
      x("click", "--repeat", "8", "--delay", "30", "5");
      await sleep(400);
    };
    await wheel();
    assert.ok((await scrolled()) > 200, "the desk scrolls down");
    // Screens opened before, whose pages are as long as the desk's.
    for (const tab of ["corporate", "dealers", "orders"]) {
      const entry = await session.execute(`const r = document.querySelector('aside [data-tab="${tab}"]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
      await clickAt(origin, entry.x, entry.y);
      await waitFor(`return document.querySelector('aside [data-tab="${tab}"]').getAttribute("aria-current") === "page"`, `${tab} opened`);
      await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
      await drawn();
      assert.equal(await scrolled(), 0, `${tab} opened scrolled`);
      await wheel();
    }
  });

  it("typing the dollar rate over the fallback moves nothing below it", async () => {
    await resize(1024, 768);
    await openTab("dealers");
    await session.execute(`[...document.querySelectorAll("main button[aria-pressed]")].find((b) => b.textContent.includes("USD")).click()`);
    await waitFor("return !!document.querySelector('[data-testid=rate-fallback]')", "the fallback rate's warning");
    const origin = await pageOrigin();
    const field = await session.execute(`const el = document.querySelector('input[aria-label="Dollor kursi"]'); el.scrollIntoView({ block: "center" }); const r = el.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    await drawn();
    // Its place in the page, whatever the page's scrolling.
    const below = () => session.execute("const el = document.querySelector('main input[placeholder^=\"-- \"]'); return el ? Math.round(el.getBoundingClientRect().top + scrollY) : -1;");
    const before = await below();
    assert.notEqual(before, -1, "the customer field below the rate");
    await clickAt(origin, field.x, field.y);
    x("key", "End", "BackSpace");
    x("type", "5");
    await waitFor("return !document.querySelector('[data-testid=rate-fallback]')", "the warning giving way to the typed rate");
    await drawn();
    assert.equal(await below(), before);
  });

  it("opening a stock receipt moves none of the list's columns", async () => {
    await resize(1024, 768);
    await rpc("create_material", { name: "Banner (qalin)", unit: "kv.m", initialQuantity: 12.5 });
    await openTab("inventory");
    await waitFor("return document.body.innerText.includes('Banner (qalin)')", "the stock row");
    const origin = await pageOrigin();
    const edges = () => session.execute("return [...document.querySelectorAll('table[aria-label=Materiallar] th')].map((th) => Math.round(th.getBoundingClientRect().left))");
    const before = await edges();
    const button = await session.execute(`const b = [...document.querySelectorAll("table[aria-label=Materiallar] button")].find((b) => b.textContent.includes("Kirim qilish")); const r = b.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    await clickAt(origin, button.x, button.y);
    await waitFor("return !!document.querySelector('input[aria-label=\"Kirim miqdori\"]')", "the receipt field");
    await drawn();
    assert.deepEqual(await edges(), before);
    x("key", "Escape");
  });
});
