// The login screen inside the real window: WebKitWebDriver starts the
// executable (automation allowed only through its test variable) and reads its web view.

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, it } from "node:test";
import { executable, freePort, sleep, startXvfb } from "../lib/harness.mjs";
import { startWebDriver } from "../lib/webdriver.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");

let xvfb;
let driver;
let session;
let dataHome;
let port;

before(async () => {
  xvfb = await startXvfb();
  dataHome = mkdtempSync(join(tmpdir(), "brovan-e2e-window-"));
  port = await freePort();
  driver = await startWebDriver({
    ...process.env,
    DISPLAY: xvfb.display,
    XDG_DATA_HOME: dataHome,
    BROVAN_COMMAND_SERVICE_PORT: String(port),
    BROVAN_ALLOW_AUTOMATION: "1",
  });
  session = await driver.newSession(executable);
});

after(async () => {
  await session?.close().catch(() => {});
  driver?.stop();
  await xvfb?.stop();
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
});

async function waitForText(text) {
  for (let i = 0; i < 100; i++) {
    const body = await session.execute("return document.body ? document.body.innerText : ''");
    if (body.includes(text)) return body;
    await sleep(100);
  }
  throw new Error(`"${text}" never appeared in the window`);
}

it("the window shows the login screen from the executable's own origin, in both themes", async () => {
  const body = await waitForText("Boshqaruv tizimiga xavfsiz kirish");
  for (const text of ["Brovan Telsima CRM", "Foydalanuvchi nomi (Login)", "Parol", "Texnik yordam", "v1.0.4 Bulutli Tizim"]) {
    assert.ok(body.includes(text), `window shows "${text}"`);
  }
  assert.equal(await session.title(), "Brovan Telsima");
  assert.equal(new URL(await session.url()).origin, `http://127.0.0.1:${port}`);
  assert.equal(await session.execute("return localStorage.getItem('theme')"), "light");

  mkdirSync(artifacts, { recursive: true });
  writeFileSync(join(artifacts, "window-login-light.png"), await session.screenshot());

  await session.execute("localStorage.setItem('theme', 'dark')");
  await session.refresh();
  await waitForText("Boshqaruv tizimiga xavfsiz kirish");
  assert.equal(await session.execute("return document.documentElement.classList.contains('dark')"), true);
  for (let i = 0; i < 50; i++) {
    if ((await session.execute("return getComputedStyle(document.body).backgroundColor")) === "rgb(15, 23, 42)") break;
    await sleep(50);
  }
  assert.equal(await session.execute("return getComputedStyle(document.body).backgroundColor"), "rgb(15, 23, 42)");
  writeFileSync(join(artifacts, "window-login-dark.png"), await session.screenshot());
});

async function rpc(command, payload) {
  const res = await fetch(`http://127.0.0.1:${port}/api/rpc`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-company-id": "COMP-WIN" },
    body: JSON.stringify({ command, payload, companyId: "COMP-WIN" }),
  });
  const reply = await res.json();
  assert.equal(reply.success, true, `${command}: ${JSON.stringify(reply)}`);
  return reply.data;
}

it("the corporate and dealer desks open in the window, in both themes", async () => {
  const company = await rpc("create_customer", { name: "Alfa MChJ", phone: "+998712000001", address: "", notes: "" });
  const [service] = await rpc("get_services");
  await rpc("create_corporate_order", {
    customerId: company,
    items: [{ service_id: service.id, quantity: 2, price: 150000, unit: "kv.m" }],
    paymentType: "perechisleniya",
    taskDescription: "Fasad uchun banner",
  });
  await rpc("create_dealer_order", {
    customerId: company,
    items: [{ custom_name: "Stend", quantity: 1, price: 1285050, unit: "dona" }],
    currency: "USD",
  });

  await session.execute("localStorage.setItem('theme', 'light')");
  await session.refresh();
  await waitForText("Boshqaruv tizimiga xavfsiz kirish");
  // React reads what a person types through the input event, so the fields are set the same way.
  await session.execute(
    `const set = (el, v) => {
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, v);
       el.dispatchEvent(new Event("input", { bubbles: true }));
     };
     set(document.querySelector('input[placeholder="Loginni kiriting"]'), "admin");
     set(document.querySelector('input[type="password"]'), arguments[0]);
     document.querySelector('button[type="submit"]').click();`,
    [process.env.BROVAN_INITIAL_ADMIN_PASSWORD ?? "tulip482"],
  );
  await waitForText("Chiqish");
  mkdirSync(artifacts, { recursive: true });

  for (const [tab, heading, rowText] of [
    ["corporate", "Yuridik Buyurtmalar", "Fasad uchun banner"],
    ["dealers", "Diller Buyurtmalari", " $"],
  ]) {
    await session.execute(`document.querySelector('nav [data-tab="${tab}"]').click()`);
    const body = await waitForText(heading);
    await waitForText(rowText);
    assert.ok(body.includes("Mijozni tanlang (Korxona)"), `${tab} shows its picker`);
    for (const theme of ["light", "dark"]) {
      const dark = await session.execute("return document.documentElement.classList.contains('dark')");
      if (dark !== (theme === "dark")) await session.execute(`document.querySelector('[data-testid="theme-switch"]').click()`);
      // The body fades between themes over 0.3 s; the dark end colour is a plain rgb value.
      await sleep(400);
      if (theme === "dark") {
        for (let i = 0; i < 50; i++) {
          if ((await session.execute("return getComputedStyle(document.body).backgroundColor")) === "rgb(15, 23, 42)") break;
          await sleep(50);
        }
        assert.equal(await session.execute("return getComputedStyle(document.body).backgroundColor"), "rgb(15, 23, 42)");
      }
      writeFileSync(join(artifacts, `window-${tab}-${theme}.png`), await session.screenshot());
    }
  }
});
