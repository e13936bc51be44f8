// Every screen in the real window at 1024x768 in both themes, with long
// names in the lists: nothing runs past the right edge, and each screen is
// saved as a picture (E2E_ARTIFACTS) for a person to look at.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { sleep } from "../lib/harness.mjs";
import { openWindow, signInAsAdmin } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");
const TABS = ["orders", "corporate", "calculator", "dealers", "designers", "customers", "services", "expenses", "debts", "inventory", "reports", "users", "devices", "audit", "settings"];

let window;
let session;

before(async () => {
  window = await openWindow("screens", "1920x1200x24");
  session = window.session;
});

after(async () => {
  await window?.stop();
});

const rpc = (command, payload) => window.ok(command, payload);

async function until(script, what) {
  for (let i = 0; i < 100; i++) {
    if (await session.execute(script)) return;
    await sleep(100);
  }
  throw new Error(`never: ${what}`);
}

it("every screen at 1024x768 in both themes stays within the window's width", async () => {
  await until("return !!document.querySelector('input[type=password]')", "the login screen");
  for (const name of ["Uzun".repeat(2500), "<b>Qalin</b> 🎉🖨️", "Oddiy Mijoz"]) {
    const customer = await rpc("create_customer", { name, phone: "+998900000000", address: name, notes: "" });
    for (let i = 0; i < 3; i++) {
      await rpc("create_order", { customerId: customer, items: [{ service_id: 1, quantity: 3, price: 127969999 }], paymentType: "nasiya", initialPayment: 0, taskDescription: name, debtDeadline: "2031-01-01T00:00:00.000Z" });
    }
  }
  await signInAsAdmin(session);
  await session.setRect({ width: 1024, height: 768 });
  mkdirSync(artifacts, { recursive: true });
  const wide = [];
  for (const dark of [false, true]) {
    if ((await session.execute("return document.documentElement.classList.contains('dark')")) !== dark) {
      await session.execute(`document.querySelector('[data-testid="theme-switch"]').click();`);
    }
    for (const tab of TABS) {
      await session.execute(`document.querySelector('[data-tab="${tab}"]').click();`);
      await until("return !document.querySelector('[data-testid=screen-loading]')", `the ${tab} screen`);
      await sleep(700);
      const fit = await session.execute("return { width: innerWidth, scrollWidth: document.documentElement.scrollWidth, main: document.querySelector('main').scrollWidth - document.querySelector('main').clientWidth }");
      if (fit.scrollWidth > fit.width || fit.main > 0) wide.push(`${tab} ${dark ? "dark" : "light"}: ${JSON.stringify(fit)}`);
      writeFileSync(join(artifacts, `window-screen-${tab}-1024x768-${dark ? "dark" : "light"}.png`), await session.screenshot());
    }
  }
  assert.deepEqual(wide, []);
});

/** The colour of one point of the X screen, as "r,g,b". */
function screenPixel(x, y) {
  const png = execFileSync("import", ["-display", window.display, "-window", "root", "-crop", `1x1+${x}+${y}`, "png:-"]);
  const text = execFileSync("/usr/bin/convert", ["png:-", "-depth", "8", "txt:-"], { input: png }).toString();
  const m = /\((\d+),(\d+),(\d+)/.exec(text.split("\n")[1]);
  return m ? `${m[1]},${m[2]},${m[3]}` : text;
}

it("a dialog's first frame on the screen already shows its card", async (t) => {
  // Light theme, the guide's white card; a point inside it clear of its text.
  if (await session.execute("return document.documentElement.classList.contains('dark')")) {
    await session.execute(`document.querySelector('[data-testid="theme-switch"]').click();`);
    await sleep(600);
  }
  const rect = await session.rect();
  const started = Date.now();
  const card = await session.execute(`
    [...document.querySelectorAll("header button")].find((b) => b.textContent.includes("Qo'llanma")).click();
    const r = document.querySelector("[aria-labelledby=guide-title]").getBoundingClientRect();
    return { x: Math.round(r.left + 8), y: Math.round(r.top + 8) };`);
  const seen = screenPixel(rect.x + card.x, rect.y + card.y);
  const elapsed = Date.now() - started;
  // How soon the screen was read depends on the machine's load; it is reported, not judged.
  t.diagnostic(`screen read ${elapsed} ms after the click`);
  assert.equal(seen, "255,255,255", `the card's corner ${elapsed} ms after the click`);
  // The blur behind it follows once the card is up.
  await until("return document.querySelector('[data-backdrop]')?.dataset.backdrop === 'blur'", "the blur");
  await session.execute(`document.querySelector("[aria-labelledby=guide-title] [aria-label=Yopish]").click();`);
});

it("an X click on a menu entry moves its highlight there on the screen", async () => {
  if (await session.execute("return document.documentElement.classList.contains('dark')")) {
    await session.execute(`document.querySelector('[data-testid="theme-switch"]').click();`);
    await sleep(600);
  }
  await session.execute(`document.querySelector('[data-tab="designers"]').click();`);
  await until(`return document.querySelector('[data-tab="designers"]').className.includes("bg-indigo-600")`, "the designers entry highlighted");
  const rect = await session.rect();
  // A point in each entry's left padding, clear of its icon and label.
  const spots = await session.execute(`
    const at = (tab) => { const r = document.querySelector('[data-tab="' + tab + '"]').getBoundingClientRect(); return { x: Math.round(r.left + 5), y: Math.round(r.top + r.height / 2), cx: Math.round(r.left + r.width / 2) }; };
    return { from: at("designers"), to: at("calculator") };`);
  const pixel = (spot) => screenPixel(rect.x + spot.x, rect.y + spot.y);
  await sleep(300);
  const lit = pixel(spots.from);
  const unlit = pixel(spots.to);
  assert.notEqual(lit, unlit, "the highlighted and the plain entry look alike");
  // The calculator loads nothing: no later frame of its own carries the highlight along.
  execFileSync("xdotool", ["mousemove", String(rect.x + spots.to.cx), String(rect.y + spots.to.y), "click", "1"], { env: { ...process.env, DISPLAY: window.display } });
  let seen;
  for (let i = 0; i < 30; i++) {
    seen = { to: pixel(spots.to), from: pixel(spots.from) };
    if (seen.to === lit && seen.from === unlit) break;
    await sleep(100);
  }
  assert.deepEqual(seen, { to: lit, from: unlit });
  assert.equal(await session.execute(`return document.querySelector('[data-tab="calculator"]').getAttribute("aria-current")`), "page");
});
