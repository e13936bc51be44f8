// The long lists in the real window (WebKitGTK under Xvfb, keys and pointer
// as X events through xdotool), each with 1,200 rows, so only the rows in
// view are in the page: the last row of each list is reached by turning the
// mouse wheel and a row far down is reached by searching, and either
// is then drawn on the X screen where the page lays it out.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { sleep } from "../lib/harness.mjs";
import { openWindow, signInAsAdmin, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");
const ROWS = 1200;

let window;
let session;

const x = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: window.display } });
const waitFor = (script, what) => waitUntil(session, script, what);
const n4 = (i) => String(i).padStart(4, "0");
// A quoted company name of a shop's length (about 50 characters), unique by its number.
const company = (i) => `"Toshkent Reklama va Poligrafiya" MChJ filiali ${n4(i)}`;

// Years of rows written straight into the window's database (the program
// keeps nothing between commands, so each screen reads them on opening).
function seed(file) {
  const series = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS})`;
  const name = `'"Toshkent Reklama va Poligrafiya" MChJ filiali ' || printf('%04d', i)`;
  const sql = `
    .timeout 10000
    BEGIN;
    ${series} INSERT INTO customers (name, phone, address, notes) SELECT ${name}, '+99890' || printf('%07d', i), 'Chilonzor ' || i, NULL FROM n;
    ${series} INSERT INTO services (name, price) SELECT 'Banner bosish laminatsiya bilan ' || printf('%04d', i), 100000000 + i FROM n;
    ${series} INSERT INTO materials (name, unit) SELECT 'Orakal plyonka oq rangli ' || printf('%04d', i), 'kv.m' FROM n;
    ${series} INSERT INTO expenses (amount, reason, type, user_id, created_at)
      SELECT 123456789 - i, 'Ijara va kommunal to''lovlar ' || printf('%04d', i), CASE i % 3 WHEN 0 THEN 'kirim' ELSE 'chiqim' END, 1,
             datetime('2022-01-01', '+' || i || ' hours') FROM n;
    ${series} INSERT INTO orders (customer_id, total_amount, paid_amount, debt_amount, status, task_description, created_at, payment_type, debt_deadline, debt_status)
      SELECT (SELECT id FROM customers WHERE name = ${name}), 987654321, 0, 987654321,
             CASE i % 3 WHEN 0 THEN 'Yangi' WHEN 1 THEN 'To''lov kutilmoqda' ELSE 'pechatda' END,
             'Vazifa ' || printf('%04d', i), datetime('2022-01-01', '+' || i || ' hours'), 'nasiya', '2031-01-01', 'faol' FROM n;
    INSERT INTO debts (order_id, customer_id, amount, deadline, created_at, status)
      SELECT id, customer_id, debt_amount, '2031-01-01', created_at, 'faol' FROM orders WHERE task_description LIKE 'Vazifa %';
    ${series} INSERT INTO audit_logs (user_id, action, details, created_at)
      SELECT 1, 'BUYURTMA YARATILDI', 'Buyurtma yozildi: jurnal ' || printf('%04d', i), datetime('2022-01-01', '+' || i || ' hours') FROM n;
    COMMIT;`;
  // The shell's dot command only at a line's start.
  execFileSync("sqlite3", [file], { input: sql.replace(/^\s+/gm, "") });
}

before(async () => {
  window = await openWindow("windowed-lists", "1024x768x24");
  session = window.session;
  await waitFor("return !!document.querySelector('input[type=password]')", "the login screen");
  await window.ok("get_users");
  seed(join(window.dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite"));
  await signInAsAdmin(session);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await window?.stop();
});

async function openTab(tab) {
  await session.execute(`document.querySelector('[data-tab="${tab}"]').click();`);
  await waitFor("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
}

/** Where the page's point (0, 0) is on the X screen. */
async function pageOrigin() {
  const rect = await session.rect();
  const inner = await session.execute("return [outerWidth - innerWidth, outerHeight - innerHeight]");
  return [rect.x + inner[0], rect.y + inner[1]];
}

/** The pixels of a box of the X screen as [r, g, b] triples. */
function screenPixels(left, top, width, height) {
  const rgb = execFileSync("import", ["-display", window.display, "-window", "root", "-crop", `${width}x${height}+${left}+${top}`, "-depth", "8", "rgb:-"]);
  const out = [];
  for (let i = 0; i + 2 < rgb.length; i += 3) out.push([rgb[i], rgb[i + 1], rgb[i + 2]]);
  return out;
}

/**
 * The element of the list that shows `text`, its place, and whether it is in
 * the scrolling box's visible part, in the window, and the topmost thing at
 * its centre.
 */
const FIND_ROW = `
  const [box, item, text] = arguments;
  const list = document.querySelector(box);
  let s = list;
  while (s && !(s.scrollHeight > s.clientHeight && /auto|scroll/.test(getComputedStyle(s).overflowY))) s = s.parentElement;
  const atEnd = !!s && Math.abs(s.scrollHeight - s.clientHeight - s.scrollTop) < 2;
  const drawn = list.querySelectorAll(item).length;
  const row = [...list.querySelectorAll(item)].find((el) => el.textContent.includes(text));
  if (!row) return { drawn, atEnd, row: null };
  const r = row.getBoundingClientRect();
  // A list short enough not to scroll (a search's few rows) is its own box.
  const b = (s ?? list).getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + Math.min(40, r.width / 2), r.top + r.height / 2);
  return {
    drawn,
    atEnd,
    row: [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)],
    inBox: r.top >= b.top - 1 && r.bottom <= b.bottom + 1,
    inWindow: r.top >= 0 && r.bottom <= innerHeight && r.left >= 0,
    onTop: !!hit && row.contains(hit),
  };
`;

/** The row showing `text`, looked for until it is in view, with its pixels on the X screen. */
async function rowOnScreen(box, item, text, what) {
  let found;
  for (let i = 0; i < 100; i++) {
    found = await session.execute(FIND_ROW, [box, item, text]);
    if (found.row && found.inBox && found.inWindow && found.onTop) break;
    await sleep(100);
  }
  if (!(found.row && found.inBox && found.inWindow && found.onTop)) writeFileSync(join(artifacts, `window-windowed-failed-${what.replace(/\W+/g, "-")}.png`), await session.screenshot());
  assert.ok(found.row, `${what}: no drawn row shows ${text} (${found.drawn} rows drawn)`);
  assert.ok(found.inBox && found.inWindow && found.onTop, `${what}: the row of ${text} is not in view: ${JSON.stringify(found)}`);
  // The list holds only about a view's worth of its 1,200 rows.
  assert.ok(found.drawn < 100, `${what}: ${found.drawn} rows in the page`);
  await session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))");
  await sleep(200);
  const [ox, oy] = await pageOrigin();
  const [left, top, width, height] = found.row;
  const pixels = screenPixels(ox + left, oy + top, Math.min(width, 600), height);
  // Text on the light theme's white rows: dark strokes where the row is drawn, none on a blank spacer.
  const ink = pixels.filter(([r, g, b]) => r + g + b < 3 * 140).length;
  assert.ok(ink > 40, `${what}: the X screen shows no text where the row of ${text} is (${ink} dark pixels)`);
  return found;
}

// Menu entry, the list's element and its rows, the command whose reply the
// list shows in its order (its last row is the one scrolled to), the text a row shows.
const LISTS = [
  ["orders", "[data-testid=active-orders]", "tbody tr[data-order-id]", ["get_active_orders"], (o) => o.task_description],
  ["customers", "table[aria-label=Mijozlar]", "tbody tr", ["get_customers"], (c) => c.name],
  ["services", "table[aria-label=Xizmatlar]", "tbody tr", ["get_services"], (s) => s.name],
  ["inventory", "table[aria-label=Materiallar]", "tbody tr", ["get_materials"], (m) => m.name],
  ["expenses", "table[aria-label=Kassa]", "tbody tr", ["get_expenses", { userId: null, role: "admin" }], (e) => e.reason],
  ["debts", "table[aria-label=Qarzlar]", "tbody tr", ["get_debts"], (d) => d.customer_name],
  ["reports", "[data-testid=panel-expenses] ul", "li", ["get_expenses", { userId: null, role: "admin" }], (e) => e.reason],
  ["audit", "table[aria-label='Audit Jurnali']", "tbody tr", ["get_audit_logs"], (a) => a.details],
];

describe("a windowed list of 1,200 rows", () => {
  for (const [tab, box, item, [command, payload], text] of LISTS) {
    it(`${tab}: the wheel scrolls it to its last row, drawn in view`, async () => {
      const rows = await window.ok(command, payload);
      assert.ok(rows.length >= ROWS, `${command} gave ${rows.length} rows`);
      const last = text(rows[rows.length - 1]);
      await openTab(tab);
      // A list under the desk's form is brought into the window first.
      await waitFor(`return !!document.querySelector(${JSON.stringify(box)})`, `the ${tab} list`);
      await session.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: "start" })`, [box]);
      const first = await rowOnScreen(box, item, text(rows[0]), `${tab}, opened`);
      assert.equal(first.atEnd, false);
      // The pointer over the list's first row, then the wheel turned (X button 5) until the box is at its foot.
      const [ox, oy] = await pageOrigin();
      x("mousemove", String(ox + first.row[0] + 8), String(oy + first.row[1] + Math.round(first.row[3] / 2)));
      for (let turn = 0; turn < 30; turn++) {
        x("click", "--repeat", "300", "--delay", "1", "5");
        await sleep(100);
        if ((await session.execute(FIND_ROW, [box, item, last])).atEnd) break;
      }
      // Where the box's foot is below the window, the wheel over the screen's heading scrolls the page to it.
      const [hx, hy] = await session.execute(`const b = document.querySelector("main h1, main h2").getBoundingClientRect(); return [b.x + 10, b.y + b.height / 2];`);
      x("mousemove", String(Math.round(ox + hx)), String(Math.round(oy + hy)), "click", "--repeat", "20", "--delay", "5", "5");
      const found = await rowOnScreen(box, item, last, `${tab}, wheeled to the end`);
      assert.equal(found.atEnd, true);
      writeFileSync(join(artifacts, `window-windowed-${tab}-end.png`), await session.screenshot());
    });
  }

  it("customers: a search typed on X keys finds a row far down and shows it", async () => {
    await openTab("customers");
    const rows = await window.ok("get_customers");
    const far = rows[rows.length - 3];
    const [fx, fy] = await session.execute(
      `const b = document.querySelector('input[placeholder="Qidirish (ID, Ism, Tel)..."]').getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2];`,
    );
    const [ox, oy] = await pageOrigin();
    x("mousemove", String(Math.round(ox + fx)), String(Math.round(oy + fy)), "click", "1");
    // Typed as a person would: lower case, the number at the end.
    x("type", "--delay", "30", `filiali ${far.name.slice(-4)}`);
    await rowOnScreen("table[aria-label=Mijozlar]", "tbody tr", far.name, "customers, searched");
    assert.equal(await session.execute("return document.querySelectorAll('table[aria-label=Mijozlar] tbody tr').length"), 1);
    writeFileSync(join(artifacts, "window-windowed-customers-search.png"), await session.screenshot());
  });

  it("the desk's customer picker: a search typed on X keys finds a customer far down and shows it", async () => {
    await openTab("orders");
    const rows = await window.ok("get_customers");
    const far = rows[rows.length - 2];
    const field = (selector) =>
      session.execute(`const b = document.querySelector(arguments[0]).getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2];`, [selector]);
    const [ox, oy] = await pageOrigin();
    let [fx, fy] = await field('[data-testid="customer-picker"] input');
    x("mousemove", String(Math.round(ox + fx)), String(Math.round(oy + fy)), "click", "1");
    await waitFor(`return !!document.querySelector('[data-testid="customer-picker"] input[placeholder="Qidirish..."]')`, "the picker's search");
    [fx, fy] = await field('[data-testid="customer-picker"] input[placeholder="Qidirish..."]');
    x("mousemove", String(Math.round(ox + fx)), String(Math.round(oy + fy)), "click", "1");
    x("type", "--delay", "30", `filiali ${far.name.slice(-4)}`);
    await rowOnScreen('[data-testid="customer-picker"] [role=listbox]', "[role=option]", far.name, "picker, searched");
    x("key", "Escape");
  });
});
