// A minimal W3C WebDriver client for Debian's WebKitWebDriver, which starts
// the real executable as its "browser" and drives its one web view.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { adminPassword, executable, freePort, sleep, startXvfb } from "./harness.mjs";

export async function startWebDriver(env) {
  const port = await freePort();
  const child = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) break;
    } catch {
      // not up yet
    }
    if (child.exitCode !== null || i > 100) throw new Error(`WebKitWebDriver did not start:\n${output}`);
    await sleep(100);
  }

  async function call(method, path, body) {
    const res = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await res.json();
    if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(reply.value)}\n${output}`);
    return reply.value;
  }

  return {
    pid: child.pid,
    output: () => output,
    async newSession(binary, args = []) {
      const value = await call("POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
      });
      const id = value.sessionId;
      return {
        url: () => call("GET", `/session/${id}/url`),
        title: () => call("GET", `/session/${id}/title`),
        execute: (script, args = []) => call("POST", `/session/${id}/execute/sync`, { script, args }),
        /** The script ends by calling its last argument with the result. */
        executeAsync: (script, args = []) => call("POST", `/session/${id}/execute/async`, { script, args }),
        navigate: (url) => call("POST", `/session/${id}/url`, { url }),
        refresh: () => call("POST", `/session/${id}/refresh`, {}),
        /** The X screen as a person sees it (WebDriver's own screenshot never answers while the view paints without compositing). */
        screenshot: async () => execFileSync("import", ["-window", "root", "png:-"], { env, maxBuffer: 64 << 20 }),
        setRect: (rect) => call("POST", `/session/${id}/window/rect`, rect),
        rect: () => call("GET", `/session/${id}/window/rect`),
        close: () => call("DELETE", `/session/${id}`),
      };
    },
    stop() {
      child.kill("SIGTERM");
    },
  };
}

/**
 * The real executable in its own Xvfb with a fresh data folder and a free
 * port, driven through WebKitWebDriver. `stop()` ends all of it and removes
 * the data folder.
 */
export async function openWindow(name, screen) {
  const xvfb = await startXvfb(screen);
  const dataHome = mkdtempSync(join(tmpdir(), `brovan-e2e-${name}-`));
  const port = await freePort();
  const driver = await startWebDriver({
    ...process.env,
    DISPLAY: xvfb.display,
    XDG_DATA_HOME: dataHome,
    BROVAN_COMMAND_SERVICE_PORT: String(port),
    BROVAN_ALLOW_AUTOMATION: "1",
  });
  const session = await driver.newSession(executable);
  return {
    session,
    port,
    dataHome,
    display: xvfb.display,
    /** Runs a command on the window's command service; resolves with the reply envelope. */
    async rpc(command, payload) {
      const res = await fetch(`http://127.0.0.1:${port}/api/rpc`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ command, payload, companyId: "COMP-E2E" }),
      });
      return res.json();
    },
    /** Runs a command that must succeed; resolves with its data. */
    async ok(command, payload) {
      const reply = await this.rpc(command, payload);
      if (reply.success !== true) throw new Error(`${command}: ${JSON.stringify(reply)}`);
      return reply.data;
    },
    async stop() {
      await session.close().catch(() => {});
      driver.stop();
      await xvfb.stop();
      rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

/**
 * The body's background once its theme transition has ended (0.3 s, longer
 * on a busy machine). WebKit reports the light one in oklch, the dark one as
 * "rgb(15, 23, 42)".
 */
export async function settledBackground(session) {
  for (let i = 0; i < 100; i++) {
    await new Promise((r) => setTimeout(r, 100));
    const running = await session.execute("return document.body.getAnimations().length");
    if (running === 0) break;
  }
  return session.execute("return getComputedStyle(document.body).backgroundColor");
}

/** Polls `script` in the window for up to 15 s until it returns a true value. */
export async function waitUntil(session, script, what) {
  for (let i = 0; i < 150; i++) {
    if (await session.execute(script)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what} never happened in the window`);
}

/** Signs in as admin by setting the login form's fields as typing would; resolves once the shell is up. */
export async function signInAsAdmin(session) {
  await session.execute(
    `const set = (el, v) => { Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, v); el.dispatchEvent(new Event("input", { bubbles: true })); };
    set(document.querySelector('input[placeholder="Loginni kiriting"]'), "admin");
    set(document.querySelector('input[type="password"]'), arguments[0]);
    document.querySelector('button[type="submit"]').click();`,
    [adminPassword],
  );
  await waitUntil(session, "return !!document.querySelector('aside [data-tab]')", "the shell");
}
