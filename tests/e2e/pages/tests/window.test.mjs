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
