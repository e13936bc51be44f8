// The designer board and the list screens inside the real window (WebKitGTK
// through WebKitWebDriver), each once in the light and once in the dark theme,
// with a screenshot of each for a person to look at.

import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { adminPassword, sleep } from "../lib/harness.mjs";
import { openWindow, waitUntil } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

let window;
let session;

before(async () => {
  window = await openWindow("lists-window");
  session = window.session;
});

after(async () => {
  await window?.stop();
});

const waitFor = (script, what) => waitUntil(session, script, what);

const hasText = (text) => `return document.body && document.body.innerText.includes(${JSON.stringify(text)})`;

// A few rows for every screen, written through the window's own command service.
const SEED = `
  const done = arguments[arguments.length - 1];
  const rpc = async (command, payload) => {
    const res = await fetch("/api/rpc", {
      method: "POST",
      headers: { "Content-Type": "application/json", "x-company-id": "COMP-WIN" },
      body: JSON.stringify({ command, payload, companyId: "COMP-WIN" }),
    });
    const reply = await res.json();
    if (!reply.success) throw new Error(command + ": " + reply.error);
    return reply.data;
  };
  (async () => {
    const designer = await rpc("create_user", { username: "admin_dizayn", passwordHash: "x", role: "dizayner", baseSalary: 0 });
    const c = await rpc("create_customer", { name: "Ali Valiyev", phone: "+998 90 123 45 67", address: "Chilonzor", notes: "Doimiy mijoz" });
    await rpc("create_customer", { name: "Reklama MChJ", phone: "+998 71 200 00 00" });
    const o = await rpc("create_order", { customerId: c, items: [[1, 2, 45000, null]], deadline: "2030-06-20T15:30",
      taskDescription: "Banner 3x2\\nqizil fon", paymentType: "nasiya", debtDeadline: "2030-06-25", initialPayment: 10000 });
    await rpc("assign_to_designer", { orderId: o, designerId: designer });
    await rpc("create_service", { name: "Vizitka (100 dona)", price: 120000 });
    await rpc("create_material", { name: "Banner (qalin)", unit: "kv.m", initialQuantity: 12.5 });
    await rpc("create_expense", { amount: 1250000, reason: "Ijara", type: "chiqim", userId: 1 });
    await rpc("create_expense", { amount: 300000, reason: "Sarmoya", type: "kirim", userId: 1 });
  })().then(() => done(true), (e) => done(String(e)));
`;

// Menu entry, the screen's heading, a text of its seeded row, the screenshot's name.
const SCREENS = [
  ["Dizaynerlar", "Dizaynerlar Doskasi", "Banner 3x2", "board"],
  ["Mijozlar", "Mijozlar bazasi", "Doimiy mijoz", "customers"],
  ["Xizmatlar", "Xizmatlar (Narxlar)", "Vizitka (100 dona)", "services"],
  ["Ombor", "Ombor (Materiallar)", "12.5 kv.m", "stock"],
  ["Kassa", "Kassa (Kirim / Chiqim)", "Sarmoya", "cashbook"],
  ["Qarzdorlik", "Mijozlarning qarz va nasiya to'lovlari nazorati", "To'lovni qayd etish", "debts"],
];

it("each list screen inside the window, in both themes", async () => {
  await waitFor(hasText("Boshqaruv tizimiga xavfsiz kirish"), "the login screen");
  await session.execute(`
    const set = (el, value) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, value);
      el.dispatchEvent(new Event("input", { bubbles: true }));
    };
    set(document.querySelector('input[placeholder="Loginni kiriting"]'), "admin");
    set(document.querySelector('input[placeholder="••••••••"]'), arguments[0]);
    document.querySelector('button[type="submit"]').click();
  `, [adminPassword]);
  await waitFor(hasText("Chiqish"), "the signed-in shell");
  assert.equal(await session.executeAsync(SEED), true);

  mkdirSync(artifacts, { recursive: true });
  for (const theme of ["light", "dark"]) {
    await session.execute(`localStorage.setItem("theme", arguments[0])`, [theme]);
    await session.refresh();
    await waitFor(hasText("Chiqish"), "the shell after the reload");
    for (const [label, heading, row, name] of SCREENS) {
      await session.execute(
        `[...document.querySelectorAll("nav [data-tab]")].find((b) => b.textContent.includes(arguments[0])).click()`,
        [label],
      );
      await waitFor(hasText(heading), `the ${name} screen`);
      await waitFor(hasText(row), `the ${name} screen's row`);
      // The web view's snapshot can trail the page by a frame or two.
      await session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))");
      await sleep(300);
      assert.equal(await session.execute(`return document.documentElement.classList.contains("dark")`), theme === "dark");
      writeFileSync(join(artifacts, `window-${name}-${theme}.png`), await session.screenshot());
    }
  }
});
