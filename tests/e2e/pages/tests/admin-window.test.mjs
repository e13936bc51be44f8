// The administration screens and the calculator inside the real window
// (WebKitGTK through WebKitWebDriver), each once in both themes.

import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { adminPassword } from "../lib/harness.mjs";
import { openWindow, settledBackground, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

let window;
let session;

before(async () => {
  window = await openWindow("admin-window");
  session = window.session;
});

after(async () => {
  await window?.stop();
});

const waitFor = (script, what) => waitUntil(session, script, what);

const bodyHas = (text) => `return document.body.innerText.includes(${JSON.stringify(text)})`;

async function setTheme(dark) {
  const isDark = await session.execute("return document.documentElement.classList.contains('dark')");
  if (isDark !== dark) await session.execute("document.querySelector('[data-testid=theme-switch]').click()");
  const last = await settledBackground(session);
  assert.equal(last === "rgb(15, 23, 42)", dark, `the ${dark ? "dark" : "light"} theme: body ${last}`);
}

const SCREENS = [
  ["Xodimlar", "Xodimlar va Maoshlar", "staff"],
  ["Hisobotlar", "Kassa Hisobotlari", "reports"],
  ["Kompyuterlar", "Dastur O'rnatilgan Kompyuterlar", "devices"],
  ["Jurnal", "Audit Jurnali", "audit"],
  ["Sozlamalar", "Sozlamalar va Zaxira", "settings"],
  ["Kalkulyator", "Narx Kalkulyatori", "calculator"],
];

it("every administration screen and the calculator open in the window, in both themes", async () => {
  await waitFor(bodyHas("Boshqaruv tizimiga xavfsiz kirish"), "the login screen");
  // Signing in through the page's own command service, as the login form does.
  await session.execute(`
    fetch("/api/rpc", {
      method: "POST",
      headers: { "Content-Type": "application/json", "x-company-id": "COMP-WIN" },
      body: JSON.stringify({ command: "login_user", payload: { username: "admin", passwordHash: ${JSON.stringify(adminPassword)} }, companyId: "COMP-WIN" }),
    }).then((r) => r.json()).then((reply) => {
      localStorage.setItem("currentUser", JSON.stringify(reply.data));
      location.reload();
    });`);
  await waitFor(bodyHas("Chiqish"), "the signed-in shell");

  mkdirSync(artifacts, { recursive: true });
  for (const [label, heading, name] of SCREENS) {
    const opened = await session.execute(
      `const target = ${JSON.stringify(label)};
       const entry = [...document.querySelectorAll("nav [data-tab], aside button")].find((e) => e.textContent.trim() === target);
       if (!entry) return false;
       entry.click();
       return true;`,
    );
    assert.equal(opened, true, `menu entry ${label}`);
    await waitFor(`return [...document.querySelectorAll("h1")].some((h) => h.textContent.trim() === ${JSON.stringify(heading)})`, heading);
    if (name === "devices") {
      // The window registered itself at start; its card is on the list.
      await waitFor("return document.body.innerText.includes(localStorage.getItem('device_id'))", "the window's own device card");
    }
    for (const dark of [false, true]) {
      await setTheme(dark);
      writeFileSync(join(artifacts, `window-${name}-${dark ? "dark" : "light"}.png`), await session.screenshot());
    }
    await setTheme(false);
  }
});
