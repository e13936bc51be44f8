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

/** Sets the window's size and waits until the page has the new width. */
export async function resizePage(session, width, height) {
  await session.setRect({ x: 0, y: 0, width, height });
  await waitUntil(session, `return innerWidth === ${width}`, `a ${width} px wide page`);
}

/** Switches to the dark or light theme with the header's switch; resolves once its transition has ended. */
export async function setTheme(session, dark) {
  if ((await session.execute("return document.documentElement.classList.contains('dark')")) !== dark) {
    await session.execute(`document.querySelector('[data-testid="theme-switch"]').click();`);
  }
  await settledBackground(session);
}

/**
 * `openWindow` under openbox, at the login screen, with X input at hand:
 * `xdo` runs xdotool on the window's display, `keys` and `type` press keys
 * as a person does, `pageOrigin` tells where the page's (0, 0) lies on the
 * X screen. `stop()` ends openbox and the window.
 */
export async function openManagedWindow(name, screen) {
  const window = await openWindow(name, screen);
  const xenv = { ...process.env, DISPLAY: window.display };
  const openbox = spawn("openbox", [], { env: xenv, stdio: "ignore" });
  await waitUntil(window.session, "return !!document.querySelector('input[type=password]')", "the login screen");
  await sleep(500);
  const xdo = (...args) => execFileSync("xdotool", args, { env: xenv, encoding: "utf8" });
  return {
    window,
    session: window.session,
    xenv,
    xdo,
    keys: (...names) => xdo("key", "--delay", "80", ...names),
    type: (text) => xdo("type", "--delay", "40", text),
    /** The client window's absolute corner (xwininfo), the view at its bottom right. */
    async pageOrigin() {
      const id = xdo("search", "--onlyvisible", "--name", "^Brovan Telsima$").trim().split("\n")[0];
      const info = execFileSync("xwininfo", ["-id", id], { env: xenv, encoding: "utf8" });
      const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
      const inner = await window.session.execute("return { w: innerWidth, h: innerHeight }");
      return { x: field("Absolute upper-left X") + field("Width") - inner.w, y: field("Absolute upper-left Y") + field("Height") - inner.h };
    },
    async stop() {
      openbox.kill();
      await window.stop();
    },
  };
}
