// A shop's data in the real window (WebKitGTK under Xvfb) at the counter's
// sizes, both themes: status badges, company names, logins, roles, salaries
// and the debts' headers break only between words and stay inside their
// boxes; no list scrolls sideways and nothing lies under a pinned column;
// the chosen customer's phone shows whole; the longest cart total stays in
// its card; the content uses the window's width. Typing and clicks are X
// events (xdotool); the page is read only to locate and measure.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { DEBT_CELLS, DEBT_ROW, DESK_CELLS, DESK_ROW, FIELD_FITS, ROW_PARTS, WORD_BREAKS } from "../lib/fitChecks.mjs";
import { sleep } from "../lib/harness.mjs";
import { COMPANIES, HUGE_PRICE, loadShopData } from "../lib/shopData.mjs";
import { openWindow, resizePage, setTheme, signInAsAdmin, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

const SIZES = [
  [1024, 768],
  [1366, 768],
];

let window;
let session;

const x = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: window.display } });
const waitFor = (script, what) => waitUntil(session, script, what);

before(async () => {
  window = await openWindow("shop-layout", "1366x768x24");
  session = window.session;
  await waitFor("return !!document.querySelector('input[type=password]')", "the login screen");
  await loadShopData(window);
  await signInAsAdmin(session);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await window?.stop();
});

const resize = (width, height) => resizePage(session, width, height);

async function openTab(tab, ready) {
  await session.execute(`document.querySelector('[data-tab="${tab}"]').click();`);
  await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
  await waitFor(`return !!document.querySelector(${JSON.stringify(ready)})`, `the ${tab} screen's ${ready}`);
}

/** Two frames, so the X screen shows what the page last laid out. */
const drawn = () => session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))");

const shot = async (name) => {
  await drawn();
  writeFileSync(join(artifacts, `window-shop-${name}.png`), await session.screenshot());
};

/** Elements the selector finds whose text is drawn on more than one line. */
const ONE_LINE = `
  const faults = [];
  for (const el of document.querySelectorAll(arguments[0])) {
    const range = document.createRange();
    range.selectNodeContents(el);
    const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    if (tops.size > 1) faults.push("on " + tops.size + " lines: " + el.textContent.trim());
  }
  return faults;
`;

/**
 * Each header of the row whole in the window and on top at its left and
 * right ends: none lies partly under a pinned column or past the box.
 */
const HEADS_IN_VIEW = `
  const faults = [];
  for (const row of document.querySelectorAll(arguments[0])) {
    row.scrollIntoView({ block: "center", inline: "nearest" });
    for (const th of row.children) {
      const r = th.getBoundingClientRect();
      for (const x of [r.left + 3, r.right - 3]) {
        const hit = document.elementFromPoint(x, r.top + r.height / 2);
        if (!hit || !th.contains(hit)) faults.push("the header " + JSON.stringify(th.textContent) + " lies under " + (hit ? hit.tagName + " " + JSON.stringify(hit.textContent.slice(0, 20)) : "nothing") + " at its " + (x < r.left + r.width / 2 ? "left" : "right"));
      }
    }
  }
  return faults;
`;

/**
 * Runs a check on every row of a windowed list, scrolling its box from the
 * top to the end as a reader does; resolves with the texts the selector met.
 */
async function throughList(where, box, script, selector) {
  const seen = new Set();
  const texts = new Set();
  // The screen is laid out a moment after its rows are in the page.
  await waitFor(`return document.querySelector(${JSON.stringify(box)}).clientHeight > 0`, `${where}: the list laid out`);
  await session.execute(`document.querySelector(${JSON.stringify(box)}).scrollTop = 0`);
  for (let step = 0; step < 200; step++) {
    await drawn();
    for (const fault of await session.execute(script, [selector])) seen.add(`${where}: ${fault}`);
    for (const text of await session.execute("return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent)", [selector])) texts.add(text);
    const more = await session.execute(`const b = document.querySelector(${JSON.stringify(box)}); const before = b.scrollTop; b.scrollTop += b.clientHeight * 0.8; return b.scrollTop > before;`);
    if (!more) break;
  }
  faultsOfList.push(...seen);
  // Back at the top, as the other checks read the list.
  await session.execute(`document.querySelector(${JSON.stringify(box)}).scrollTop = 0`);
  await drawn();
  return texts;
}
let faultsOfList = [];

/** The main area's content box against the window: how much of the width beside the menu it leaves unused at the right. */
const UNUSED_RIGHT = `
  const content = document.querySelector("main > div").getBoundingClientRect();
  return Math.round(innerWidth - content.right);
`;

const STAFF_ROW = "[data-testid=staff-row]:has(div[title=ustanovkachi_jamshid])";
const STAFF_CELLS = { login: "td:nth-child(2) > div", role: "td:nth-child(3) > div", salary: "td:nth-child(4) button" };

describe("a shop's data at the counter's sizes", () => {
  for (const [width, height] of SIZES) {
    // Below 1280 px the strip kept at the right for the assistant's button leaves the desks'
    // customer column narrower than a long word and the debts table wider than its box: known, open.
    const todo = width < 1280 ? "the desks' names and the debts table at 1024 beside the assistant's strip" : undefined;
    it(`${width}x${height}, both themes: no text broken inside a word, no list wider than its box, nothing under a pinned column`, { todo }, async () => {
      await resize(width, height);
      const faults = (faultsOfList = []);
      const seenTexts = {};
      const check = async (where, script, ...args) => faults.push(...(await session.execute(script, args)).map((f) => `${where}: ${f}`));
      const parts = async (where, row, cells) => faults.push(...(await session.execute(ROW_PARTS, [row, cells])).faults.map((f) => `${where}: ${f}`));
      for (const dark of [false, true]) {
        await setTheme(session, dark);
        const theme = `${width}x${height}-${dark ? "dark" : "light"}`;
        for (const tab of ["orders", "corporate", "dealers"]) {
          await openTab(tab, DESK_ROW);
          seenTexts[tab] = await throughList(`${tab} ${theme}`, "[data-testid=active-orders-scroll]", WORD_BREAKS, `${DESK_ROW} td:nth-child(7) > span, ${DESK_ROW} td:nth-child(3) > span`);
          await check(`${tab} ${theme}`, WORD_BREAKS, "[data-testid=active-orders] th");
          await check(`${tab} ${theme}`, HEADS_IN_VIEW, "[data-testid=active-orders] thead tr");
          // Amounts may wrap before their "so'm" in the narrow columns, never inside a digit group.
          await check(`${tab} ${theme}`, WORD_BREAKS, `${DESK_ROW} td:nth-child(4), ${DESK_ROW} td:nth-child(5), ${DESK_ROW} td:nth-child(6)`);
          await waitFor(`return !!document.querySelector(${JSON.stringify(DESK_ROW)})`, `the ${tab} list's first row`);
          await parts(`${tab} ${theme}`, DESK_ROW, DESK_CELLS);
          await shot(`${tab}-${theme}`);
        }
        // The corporate desk holds an order of each status: the longest words were met.
        for (const status of ["Yakunlangan", "Ishlab chiqarishda", "Qayta ishlashga qaytarildi"]) assert.ok(seenTexts.corporate.has(status), `the corporate desk showed ${status}`);

        await openTab("debts", `${DEBT_ROW}:has([data-look=overdue])`);
        await check(`debts ${theme}`, WORD_BREAKS, "table[aria-label=Qarzlar] th, table[aria-label=Qarzlar] td:nth-child(6) > span, table[aria-label=Qarzlar] td:nth-child(3) > div:first-child");
        await check(`debts ${theme}`, HEADS_IN_VIEW, "table[aria-label=Qarzlar] thead tr");
        for (const [name, row] of [
          ["first", DEBT_ROW],
          ["overdue", `${DEBT_ROW}:has([data-look=overdue])`],
          ["hand-made", `${DEBT_ROW}:has(td:last-child button + button)`],
        ]) {
          await parts(`debts ${theme} (${name})`, row, DEBT_CELLS);
        }
        await shot(`debts-${theme}`);

        await openTab("users", STAFF_ROW);
        await check(`staff ${theme}`, WORD_BREAKS, "[data-testid=staff-row] td:nth-child(2) > div, [data-testid=staff-row] td:nth-child(3) > div, main thead th");
        await check(`staff ${theme}`, ONE_LINE, "[data-testid=staff-row] td:nth-child(4) button");
        await check(`staff ${theme}`, HEADS_IN_VIEW, "main thead tr");
        await parts(`staff ${theme}`, STAFF_ROW, STAFF_CELLS);
        await shot(`staff-${theme}`);

        await openTab("audit", "table[aria-label='Audit Jurnali'] tbody tr td:nth-child(2)");
        // The list scrolled down to the cashier's entries, as the admin does.
        const cashierRow = "table[aria-label='Audit Jurnali'] tbody span[title=kassir_dilnoza]";
        for (let i = 0; i < 40 && !(await session.execute(`return !!document.querySelector(${JSON.stringify(cashierRow)})`)); i++) {
          await session.execute("const box = document.querySelector(\"table[aria-label='Audit Jurnali']\").parentElement; box.scrollTop += box.clientHeight / 2;");
          await sleep(100);
        }
        await waitFor(`return !!document.querySelector(${JSON.stringify(cashierRow)})`, "the cashier's audit rows");
        await check(`audit ${theme}`, WORD_BREAKS, "table[aria-label='Audit Jurnali'] tbody td span[title]");
        await shot(`audit-${theme}`);

        await openTab("customers", "main [title]");
        await check(`customers ${theme}`, WORD_BREAKS, COMPANIES.map((c) => `main div[title=${JSON.stringify(c)}]`).join(", "));
      }
      await openTab("orders", DESK_ROW);
      const unused = await session.execute(UNUSED_RIGHT);
      // The main area's padding and the strip kept for the assistant's button (5 rem), no more.
      if (unused > 80) faults.push(`the content leaves ${unused} px unused at the right`);
      assert.deepEqual(faults, []);
    });
  }
});

/** Where the page's (0, 0) is on the X screen, read from the last of the pointer moves made with X input. */
async function pageOrigin() {
  await session.execute("window.__moved = null; addEventListener('mousemove', (e) => (window.__moved = [e.screenX, e.screenY, e.clientX, e.clientY]));");
  x("mousemove", "300", "300");
  await sleep(50);
  x("mousemove", "320", "330");
  await waitFor("return window.__moved !== null", "the pointer's move");
  await sleep(200);
  const [, , clientX, clientY] = await session.execute("return window.__moved");
  return { left: 320 - clientX, top: 330 - clientY };
}

/** An X click at the centre of what the selector finds, scrolled into view. */
async function clickOn(selector) {
  const at = await session.execute(
    `const el = document.querySelector(arguments[0]); el.scrollIntoView({ block: "center" }); const r = el.getBoundingClientRect(); return { x: r.left + Math.min(r.width / 2, 40), y: r.top + r.height / 2 };`,
    [selector],
  );
  await drawn();
  const origin = await pageOrigin();
  x("mousemove", String(Math.round(origin.left + at.x)), String(Math.round(origin.top + at.y)));
  await sleep(150);
  x("click", "1");
}

describe("typed at the desk", () => {
  for (const [width, height] of SIZES) {
    it(`${width}x${height}, both themes: a chosen company's phone shows whole; a 900 000 000 000 000 000 so'm cart stays in its cells and its card`, async () => {
      await resize(width, height);
      const faults = [];
      for (const dark of [false, true]) {
        await setTheme(session, dark);
        const theme = `${width}x${height}-${dark ? "dark" : "light"}`;
        await openTab("orders", 'input[aria-label="Xizmat nomi"]');
        // The cashier picks the company by typing part of its name.
        await clickOn("[data-testid=customer-picker] input");
        x("type", "--delay", "10", "Toshkent Reklama");
        await waitFor("return [...document.querySelectorAll('[role=option]')].some((o) => o.textContent.includes('Toshkent Reklama'))", "the company in the list");
        x("key", "Down", "Return");
        await waitFor("return document.querySelector('[data-testid=customer-picker]').textContent.includes('+998') || [...document.querySelectorAll('[data-testid=customer-picker] input')].some((i) => i.value.includes('+998'))", "the chosen company");
        await waitFor("return !document.querySelector('[data-testid=customer-picker] [role=listbox]')", "the list closing");
        const picker = await session.execute(`
          const box = document.querySelector("[data-testid=customer-picker]");
          const phone = [...box.querySelectorAll("[data-testid=chosen-customer] *")].find((el) => el.children.length === 0 && /\\+998/.test(el.textContent ?? ""));
          const input = box.querySelector("input");
          return { phone: phone ? phone.textContent : null, fits: phone ? phone.scrollWidth <= phone.clientWidth + 1 && phone.getBoundingClientRect().right <= box.getBoundingClientRect().right : null, inputText: input.value };
        `);
        if (picker.phone === null) {
          faults.push(...(await session.execute(FIELD_FITS, ["[data-testid=customer-picker] input"])).map((f) => `customer box ${theme}: ${f}`));
        } else if (!picker.fits) faults.push(`customer box ${theme}: the phone ${picker.phone} is cut`);

        // Near the longest price the field takes, a hundred of it, typed and added as the cashier does.
        await clickOn('input[aria-label="Xizmat nomi"]');
        x("type", "--delay", "5", "Banner bosish");
        x("key", "Escape");
        await clickOn('input[aria-label="Narxi"]');
        x("key", "ctrl+a");
        x("type", "--delay", "5", String(HUGE_PRICE / 100));
        await clickOn('input[aria-label="Miqdor"]');
        x("key", "ctrl+a");
        x("type", "--delay", "5", "100");
        x("key", "Return");
        await waitFor("return document.querySelectorAll('[data-testid=cart] tbody tr button').length === 1", "the line in the cart");
        const cart = await session.execute(`
          const faults = [];
          const card = document.querySelector("[data-testid=cart-total]").closest("section");
          const total = document.querySelector("[data-testid=cart-total]");
          total.scrollIntoView({ block: "center" });
          const t = total.getBoundingClientRect();
          const c = card.getBoundingClientRect();
          if (t.left < c.left || t.right > c.right) faults.push("the total runs out of its card " + JSON.stringify([Math.round(t.left), Math.round(t.right), Math.round(c.left), Math.round(c.right)]));
          if (total.scrollWidth > total.clientWidth + 1) faults.push("the total runs past its box");
          for (const td of document.querySelectorAll("[data-testid=cart] tbody td")) {
            if (td.scrollWidth > td.clientWidth + 1) faults.push("a cart cell runs past its box: " + td.textContent);
            td.scrollIntoView({ block: "center" });
            const r = td.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            if (!hit || !td.contains(hit)) faults.push("a cart cell lies under " + (hit ? hit.tagName : "nothing") + ": " + td.textContent);
          }
          return { faults, total: total.textContent };`);
        assert.equal(cart.total.replace(/\s/g, " "), "900 000 000 000 000 000 so'm");
        faults.push(...cart.faults.map((f) => `cart ${theme}: ${f}`));
        faults.push(...(await session.execute(WORD_BREAKS, ["[data-testid=cart-total], [data-testid=cart] tbody td"])).map((f) => `cart ${theme}: ${f}`));
        x("key", "Escape");
        await session.execute("document.querySelector('[data-testid=cart-total]').scrollIntoView({ block: 'end' })");
        await shot(`cart-${theme}`);
        await session.execute(`document.querySelectorAll("[data-testid=cart] button[aria-label=\\"O'chirish\\"]").forEach((b) => b.click())`);
      }
      assert.deepEqual(faults, []);
    });
  }
});
