#!/usr/bin/env node
// What a person sees in the real window: the executable under Xvfb with a
// window manager (openbox), 5,000 customers and 10,000 active orders, driven
// by X input (XTest, from xwatch.c) and timed until the window's pixels
// change (X damage, then a grab of the window). See README.md.
//
//   node bench/window/run.mjs [idle] [clicks] [keys] [dialog] [memory]   (default: all)
// BENCH_SCREEN (default 1280x800), BENCH_RUNS (default 5), IDLE_SECONDS (default 20), SETTLE_SECONDS (default 10), BENCH_SHOTS (folder for
// the screenshots, default bench/window/shots), BENCH_ENV="NAME=value ..."
// passes variables to the executable (to compare settings), BENCH_CSS="..." adds a style sheet to the
// page (to compare painting), BENCH_TABS=orders,customers
// limits the screens.

import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { loadavg, tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { adminPassword, executable, freePort, sleep, startApp, startSyncServiceA, startSyncServiceB, startXvfb } from "../../tests/e2e/pages/lib/harness.mjs";
import { startWebDriver, waitUntil } from "../../tests/e2e/pages/lib/webdriver.mjs";
import { LOADING_CHAIN, median } from "../lib/desk.mjs";
import { seedShop } from "../lib/seed.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const CUSTOMERS = 5000;
const ORDERS = 10000;
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS ?? 20);
const SETTLE_SECONDS = Number(process.env.SETTLE_SECONDS ?? 10);
const SHOTS = process.env.BENCH_SHOTS ?? join(here, "shots");
const SCREEN = process.env.BENCH_SCREEN ?? "1280x800";
// A shop's database (bench/scale/) in place of the seeded customers and orders.
const DATABASE = process.env.BENCH_DATABASE ?? "";
const extraEnv = Object.fromEntries(
  (process.env.BENCH_ENV ?? "").split(/\s+/).filter(Boolean).map((kv) => [kv.slice(0, kv.indexOf("=")), kv.slice(kv.indexOf("=") + 1)]),
);
const parts = process.argv.length > 2 ? process.argv.slice(2) : ["idle", "clicks", "writes", "keys", "dialog", "memory"];

const load = () => loadavg().map((x) => x.toFixed(2)).join(" ");
const worst = (xs) => Math.max(...xs);
const fmt = (all) => {
  const xs = all.filter((x) => !Number.isNaN(x));
  return xs.length ? `median ${median(xs).toFixed(0)} ms, worst ${worst(xs).toFixed(0)} ms` : "no change seen";
};

// --- processes -------------------------------------------------------------

function procs() {
  const out = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const fields = stat.slice(close + 2).split(" ");
      out.push({ pid: Number(name), comm: stat.slice(stat.indexOf("(") + 1, close), ppid: Number(fields[1]) });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

/** The UI process started under `parent`, and its web and network processes. */
function appProcesses(parentPid, uiName) {
  const all = procs();
  const ui = all.find((p) => p.ppid === parentPid && p.comm.startsWith(uiName.slice(0, 15)));
  if (!ui) return null;
  const below = (pid) => all.filter((p) => p.ppid === pid).flatMap((p) => [p, ...below(p.pid)]);
  const kids = below(ui.pid);
  const web = kids.find((p) => p.comm.startsWith("WebKitWebProces"));
  const net = kids.find((p) => p.comm.startsWith("WebKitNetworkPr"));
  return web && net ? { ui: ui.pid, web: web.pid, network: net.pid } : null;
}

/** CPU seconds (user + system) a process has used so far. */
function cpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(f[11]) + Number(f[12])) / 100; // USER_HZ is 100 on Linux
}

function pssMiB(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  return Number(/^Pss:\s+(\d+) kB/m.exec(text)[1]) / 1024;
}

// --- X ---------------------------------------------------------------------

// xwatch and bare_window are built with the benchmarks
// (cmake --build build --target benchmarks) into build/bench/, or BENCH_TOOLS.
const TOOLS = process.env.BENCH_TOOLS ?? join(here, "..", "..", "build", "bench");
function tool(name) {
  const path = join(TOOLS, name);
  if (!existsSync(path)) throw new Error(`${path} is missing: cmake --build build --target benchmarks`);
  return path;
}

/** xwatch as a line-by-line conversation. */
function startXwatch(bin, env) {
  const child = spawn(bin, [], { env, stdio: ["pipe", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on("line", (line) => waiting.shift()?.(line));
  const ask = (command) =>
    new Promise((resolve, reject) => {
      waiting.push((line) => (line.startsWith("error") ? reject(new Error(`xwatch: ${line}`)) : resolve(line)));
      child.stdin.write(command + "\n");
    });
  const timed = async (command) => {
    const [sentText, firstText, settledText, ...threads] = (await ask(command)).split(" ");
    const [sent, first, settled] = [sentText, firstText, settledText].map(Number);
    // Per watched thread, from the input to the first change: [ran, waited for a CPU] in ms.
    const cpu = threads.map((t) => t.split("/").map(Number));
    return { sentMs: sent / 1000, first: first < 0 ? null : first, settled: settled < 0 ? null : settled, cpu: first < 0 ? null : cpu };
  };
  return {
    ask,
    click: (x, y, shot = "-") => timed(`click ${Math.round(x)} ${Math.round(y)} ${shot}`),
    key: (keysym, shot = "-") => timed(`key ${keysym} ${shot}`),
    stop: () => child.kill(),
  };
}

function windowOf(pid, env) {
  for (let i = 0; i < 100; i++) {
    try {
      const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { env, encoding: "utf8" }).trim().split("\n");
      if (ids[0]) return Number(ids[0]);
    } catch {
      // not mapped yet
    }
    execFileSync("sleep", ["0.1"]);
  }
  throw new Error(`no window for process ${pid}`);
}

const toPng = (ppm) => {
  if (!existsSync(ppm)) return;
  execFileSync("convert", [ppm, ppm.replace(/\.ppm$/, ".png")]);
  rmSync(ppm);
};

// --- the run ---------------------------------------------------------------

const xvfb = await startXvfb(`${SCREEN}x24`);
const env = { ...process.env, DISPLAY: xvfb.display };
const openbox = spawn("openbox", [], { env, stdio: "ignore" });
const tools = mkdtempLike("brovan-window-bench-");
mkdirSync(SHOTS, { recursive: true });
const xw = startXwatch(tool("xwatch"), env);
// Silent stand-ins where the pages look for the sync services: a real one
// (or another program's test stand-in) could open a dialog over the window
// mid-run with its messages.
const syncServices = [];
for (const start of [startSyncServiceA, startSyncServiceB]) {
  try {
    syncServices.push(await start());
  } catch (error) {
    console.log(`warning: ${error.message}; the bench reports any dialog it finds open`);
  }
}
let driver;
let session;
let dataHome;
try {
  // The schema exists once the program has answered a command; seed with it stopped.
  let app = await startApp(xvfb.display);
  await app.rpc("get_users");
  dataHome = app.dataHome;
  await app.stopKeepingData();
  const dbFile = join(dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite");
  if (DATABASE) {
    for (const end of ["", "-wal", "-shm"]) rmSync(dbFile + end, { force: true });
    copyFileSync(DATABASE, dbFile);
  } else {
    seedShop(dbFile, CUSTOMERS, ORDERS);
  }

  const port = await freePort();
  const appEnv = { ...env, XDG_DATA_HOME: dataHome, BROVAN_COMMAND_SERVICE_PORT: String(port), BROVAN_ALLOW_AUTOMATION: "1", ...extraEnv };
  driver = await startWebDriver(appEnv);
  session = await driver.newSession(executable);
  let pids;
  for (let i = 0; i < 100 && !(pids = appProcesses(driver.pid, basename(executable))); i++) await sleep(100);
  if (!pids) throw new Error("the window's processes were not found");
  const win = windowOf(pids.ui, env);
  await xw.ask(`window ${win.toString(16)}`);
  // The main threads of the web process (script, layout, paint) and the UI process (X input, drawing the window).
  await xw.ask(`threads ${pids.web} ${pids.ui}`);
  console.log(`data: ${DATABASE ? `${DATABASE}: ${shopSize(dbFile)}` : `${CUSTOMERS} customers, ${ORDERS} active orders`}; window ${SCREEN} under openbox; load ${load()}`);
  if (Object.keys(extraEnv).length) console.log(`executable's environment: ${process.env.BENCH_ENV}`);

  const wait = (script, what) => waitUntil(session, script, what);
  await wait(`return document.body && document.body.innerText.includes("Boshqaruv tizimiga xavfsiz kirish")`, "the login screen");
  await sleep(2000);
  const cpuOver = async (seconds) => {
    const before = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, cpuSeconds(pid)]));
    await sleep(seconds * 1000);
    return Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, ((cpuSeconds(pid) - before[k]) / seconds) * 100]));
  };
  // CPU seconds of the web and UI processes over a part: a measure of its
  // work that holds on a loaded machine, where the wall-clock times do not.
  const cpuOf = () => ({ web: cpuSeconds(pids.web), ui: cpuSeconds(pids.ui) });
  const cpuSince = (start) => {
    const now = cpuOf();
    return `CPU used: web ${(now.web - start.web).toFixed(1)} s, ui ${(now.ui - start.ui).toFixed(1)} s`;
  };
  const pcts = (p) => `web ${p.web.toFixed(1).padStart(6)} %  ui ${p.ui.toFixed(1).padStart(5)} %  network ${p.network.toFixed(1).padStart(5)} %`;
  // The first seconds after a click hold the screen's loading and the
  // halo's few pulses; what follows is the untouched screen.
  const idle = async (label) => {
    const settling = await cpuOver(SETTLE_SECONDS);
    const still = await cpuOver(IDLE_SECONDS);
    return `${label.padEnd(11)} ${pcts(still)}   first ${SETTLE_SECONDS} s: web ${settling.web.toFixed(0).padStart(3)} %  (load ${load()})`;
  };
  const idleLines = [];
  if (parts.includes("idle")) idleLines.push(await idle("login"));

  await session.execute(
    `const set = (el, value) => {
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, value);
       el.dispatchEvent(new Event("input", { bubbles: true }));
     };
     set(document.querySelector('input[placeholder="Loginni kiriting"]'), "admin");
     set(document.querySelector('input[placeholder="••••••••"]'), arguments[0]);
     document.querySelector('button[type="submit"]').click();`,
    [adminPassword],
  );
  await wait(`return document.body.innerText.includes("Chiqish")`, "the signed-in shell");
  // BENCH_CSS: a style sheet added to the page, to see what a kind of painting costs.
  if (process.env.BENCH_CSS) {
    await session.execute(`const s = document.createElement("style"); s.textContent = arguments[0]; document.head.append(s);`, [process.env.BENCH_CSS]);
    console.log(`page's added style: ${process.env.BENCH_CSS}`);
  }
  // The page's wall clock beside X's (performance.timeOrigin drifts from it): every click and key the page gets.
  await session.execute(`
    window.__input = [];
    for (const type of ["mousedown", "click", "keydown", "input"])
      document.addEventListener(type, () => window.__input.push([type, Date.now()]), true);`);
  // The first of each kind since the last look.
  const pageInput = async () => Object.fromEntries((await session.execute("return window.__input.splice(0)")).reverse());
  // Where a menu click's time goes inside the page, on the same wall clock:
  // the first change React makes to the screen area, the end of that task,
  // the next animation frame (WebKit's rendering update, whose layout and
  // paint follow), and every command the screen sends, with its reply parsed.
  await session.execute(`
    const probe = (window.__probe = { click: null, commit: null, taskEnd: null, frame: null, rpc: [] });
    document.addEventListener("click", () => {
      Object.assign(probe, { click: Date.now(), commit: null, taskEnd: null, frame: null, rpc: [] });
    }, true);
    new MutationObserver(() => {
      if (probe.click === null || probe.commit !== null) return;
      probe.commit = Date.now();
      setTimeout(() => (probe.taskEnd = Date.now()), 0);
      requestAnimationFrame(() => (probe.frame = Date.now()));
    }).observe(document.querySelector("main"), { childList: true, subtree: true, characterData: true, attributes: true });
    const fetch0 = window.fetch;
    window.fetch = async (input, init) => {
      const url = typeof input === "string" ? input : input.url;
      if (probe.click === null || !url.endsWith("/api/rpc")) return fetch0(input, init);
      const call = { body: init?.body ?? null, start: Date.now(), end: null };
      probe.rpc.push(call);
      const res = await fetch0(input, init);
      const json = res.json.bind(res);
      res.json = async () => { const v = await json(); call.end = Date.now(); return v; };
      return res;
    };`);
  const pageProbe = () => session.execute("const p = { ...window.__probe }; window.__probe.click = null; return p;");
  // How long the page does not answer: a timer every 10 ms that notes its
  // longest lateness (script, layout and paint all hold the main thread).
  // Only while a part reads it: it would count in the idle CPU.
  const heartbeat = {
    start: () =>
      session.execute(`
        const b = (window.__beat = { last: performance.now(), worst: 0 });
        b.timer = setInterval(() => { const now = performance.now(); b.worst = Math.max(b.worst, now - b.last - 10); b.last = now; }, 10);`),
    // The longest stall since the last look, then a fresh count.
    take: () => session.execute("const b = window.__beat; const w = Math.max(b.worst, performance.now() - b.last - 10); b.worst = 0; return w;"),
    stop: () => session.execute("clearInterval(window.__beat.timer)"),
  };
  const rects = () =>
    session.execute(`
      const r = (el) => { if (!el) return null; const b = el.getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2, b.x, b.y, b.width, b.height]; };
      const tabs = {};
      for (const el of document.querySelectorAll("nav [data-tab], [data-tab='settings']")) tabs[el.dataset.tab] = r(el);
      return { tabs, assistant: r(document.querySelector('[data-testid="assistant-open"]')),
               guide: r([...document.querySelectorAll("header button")].find((b) => b.innerText.includes("Qo'llanma"))) };`);
  let where = await rects();
  // The assistant button's own square (with its halo and shadow) is left out
  // of "changed": the idle part measures what it costs.
  if (where.assistant) {
    const [, , x, y, w, h] = where.assistant;
    await xw.ask(`ignore ${Math.floor(x - 32)} ${Math.floor(y - 32)} ${Math.ceil(w + 64)} ${Math.ceil(h + 64)}`);
  }
  const tabs = process.env.BENCH_TABS ? process.env.BENCH_TABS.split(",") : Object.keys(where.tabs);
  const memory = { signedIn: null, afterClicks: null };
  await sleep(2000);
  const focus = await session.execute("return [document.hasFocus(), document.hidden, document.querySelector('[data-testid=\"assistant-halo\"]')?.dataset.pulsing ?? null]");
  console.log(`page focused ${focus[0]}, hidden ${focus[1]}, halo pulsing ${focus[2]}`);
  memory.signedIn = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, pssMiB(pid)]));

  // A first tour: every screen's code is fetched once; not measured.
  for (const tab of tabs) {
    await xw.click(where.tabs[tab][0], where.tabs[tab][1]);
    await sleep(300);
  }
  where = await rects();
  const afterTour = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, pssMiB(pid)]));

  if (parts.includes("idle")) {
    for (const tab of tabs) {
      await xw.click(where.tabs[tab][0], where.tabs[tab][1]);
      idleLines.push(await idle(tab));
    }
    console.log(`\nidle CPU, % of one core, over ${IDLE_SECONDS} s untouched after ${SETTLE_SECONDS} s from the click (goal: web < 2 %):`);
    for (const line of idleLines) console.log("  " + line);
  }

  // Request bodies (as the page sent them) fetched and parsed one after the
  // other in the window; NaN when they take longer than the driver's script
  // time-out (30 s: the full active list of a shop that never archived).
  const chainInWindow = (bodies) =>
    chainOnce(bodies).catch((error) => {
      console.log(`  (a chain of ${bodies.length} commands did not finish in the window: ${String(error.message).split("\n")[0].slice(-80)})`);
      return NaN;
    });
  const chainOnce = (bodies) =>
    session.executeAsync(
      `const done = arguments[arguments.length - 1];
       (async () => {
         const start = performance.now();
         for (const body of arguments[0]) {
           const res = await fetch("/api/rpc", { method: "POST", headers: { "Content-Type": "application/json", "x-company-id": "COMP-E2E" }, body });
           const reply = JSON.parse(await res.text());
           if (reply.success !== true) throw new Error(body + ": " + reply.error);
         }
         return performance.now() - start;
       })().then(done, (e) => done(String(e)));`,
      [bodies],
    );
  const deskChain = LOADING_CHAIN.map((command) => JSON.stringify({ command, companyId: "COMP-E2E" }));
  const commandOf = (body) => {
    try {
      return JSON.parse(body).command;
    } catch {
      return "?";
    }
  };

  // A menu click counts from the first change of the screen area (right of
  // the menu, below the header), so the entry's own highlight is not taken
  // for the new screen; a second still keeps a desk that draws its frame and
  // then its rows from being "settled" in between.
  const area = await session.execute(`
    const nav = document.querySelector("nav").getBoundingClientRect();
    const header = document.querySelector("header").getBoundingClientRect();
    return [Math.ceil(nav.right), Math.ceil(header.bottom)];`);
  if (parts.includes("clicks")) {
    await xw.ask(`region ${area[0]} ${area[1]} 100000 100000`);
    await xw.ask("quiet 1000");
    const cpuStart = cpuOf();
    const results = Object.fromEntries(
      tabs.map((t) => [t, { first: [], settled: [], stall: [], handler: [], commit: [], taskEnd: [], frame: [], replied: [], webRan: [], webWaited: [], uiRan: [], bodies: null }]),
    );
    await heartbeat.start();
    const chain = [];
    for (let run = 0; run < RUNS; run++) {
      chain.push(await chainInWindow(deskChain));
      for (let i = 0; i < tabs.length; i++) {
        const tab = tabs[i];
        const shot = run === RUNS - 1 ? join(SHOTS, `click-${tab}`) : "-";
        await heartbeat.take();
        const t = await xw.click(where.tabs[tab][0], where.tabs[tab][1], shot);
        const seen = await pageInput();
        const r = results[tab];
        r.stall.push(await heartbeat.take());
        if (t.first !== null) r.first.push(t.first);
        if (t.settled !== null) r.settled.push(t.settled);
        if (seen.click) r.handler.push(seen.click - t.sentMs);
        if (t.cpu) {
          r.webRan.push(t.cpu[0][0]);
          r.webWaited.push(t.cpu[0][1]);
          r.uiRan.push(t.cpu[1][0]);
        }
        const p = await pageProbe();
        for (const mark of ["commit", "taskEnd", "frame"]) if (p[mark] !== null) r[mark].push(p[mark] - t.sentMs);
        // The commands sent while the screen opened (not those of a later refresh).
        const opening = p.rpc;
        if (opening.length && opening.every((c) => c.end !== null)) r.replied.push(Math.max(...opening.map((c) => c.end)) - t.sentMs);
        if (!r.bodies || opening.length > r.bodies.length) r.bodies = opening.map((c) => c.body);
        if (shot !== "-") for (const s of ["first", "settled"]) toPng(`${shot}-${s}.ppm`);
        if (await session.execute("return !!document.querySelector('[data-backdrop]')")) {
          console.log(`  a dialog is open over the window after the click on ${tab} (run ${run + 1}): closing it`);
          await session.execute("document.querySelector('[data-backdrop] button')?.click()");
        }
      }
    }
    await heartbeat.stop();
    memory.afterClicks = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, pssMiB(pid)]));
    await xw.ask("region 0 0 100000 100000");
    await xw.ask("quiet 500");
    console.log(`\nthe tour, X click to settled (median of ${RUNS}; goal <= 1000 ms) and the page's longest stall (worst of ${RUNS}; goal <= 200 ms), load ${load()}:`);
    console.log(`  | screen | settled, median | settled, runs | longest stall |`);
    console.log(`  |---|---|---|---|`);
    for (const tab of tabs) {
      const r = results[tab];
      const settled = r.settled.length ? `${median(r.settled).toFixed(0)} ms` : "never still";
      const never = RUNS - r.settled.length;
      const runsText = r.settled.map((x) => x.toFixed(0)).join(", ") + (never ? ` (+${never} never still)` : "");
      console.log(`  | ${tab} | ${settled} | ${runsText} | ${worst(r.stall).toFixed(0)} ms |`);
    }
    console.log(`\nmenu click to each screen, ${RUNS} runs (load ${load()}; ${cpuSince(cpuStart)}):`);
    console.log(`  the desk's chain (${LOADING_CHAIN.join(", ")}) fetched and parsed in the window: ${fmt(chain)}`);
    for (const tab of tabs) {
      const r = results[tab];
      console.log(`  ${tab.padEnd(11)} X click -> page's handler ${fmt(r.handler)}; first change ${fmt(r.first)}; settled ${fmt(r.settled)}` +
        (r.settled.length < RUNS ? ` (${RUNS - r.settled.length} never still)` : ""));
    }
    // Each screen's own commands, as it sent them on opening, fetched one
    // after the other in the window: the floor its first frame stands beside.
    // BENCH_FLOORS=0 leaves them out: on a shop's full file a listing that
    // outlasts the driver's time-out goes on in the page into the next part.
    if (process.env.BENCH_FLOORS !== "0") console.log(`\neach screen's first frame beside its own commands (load ${load()}):`);
    for (const tab of process.env.BENCH_FLOORS === "0" ? [] : tabs) {
      const r = results[tab];
      const bodies = r.bodies ?? [];
      const own = [];
      for (let run = 0; bodies.length && run < RUNS; run++) own.push(await chainInWindow(bodies));
      const names = bodies.length ? bodies.map(commandOf).join(", ") : "none";
      console.log(`  ${tab.padEnd(11)} first change ${fmt(r.first)}; commands (${names}) ${bodies.length ? fmt(own) : "-"}`);
      console.log(`  ${"".padEnd(11)} in the page, from the X click: commit ${fmt(r.commit)}, task end ${fmt(r.taskEnd)}, next frame ${fmt(r.frame)}, replies parsed ${fmt(r.replied)}`);
      console.log(`  ${"".padEnd(11)} until the first change: web main thread ran ${fmt(r.webRan)}, waited for a CPU ${fmt(r.webWaited)}; UI main thread ran ${fmt(r.uiRan)}`);
    }
  }

  // A write at the point-of-sale desk, from the X click that sends it to the
  // active list showing it: the page notes when its rows first hold the
  // change and the animation frame after (the frame that draws it); the X
  // side, the window's last change before it is still.
  if (parts.includes("writes")) {
    await xw.click(where.tabs.orders[0], where.tabs.orders[1]);
    await wait(`return !!document.querySelector('[data-testid="active-orders"] [data-order-id]')`, "the desk's rows");
    await heartbeat.start();
    const cpuStart = cpuOf();
    // Sets a field as typing would.
    const fill = (selector, value) =>
      session.execute(
        `const el = document.querySelector(arguments[0]);
         Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, arguments[1]);
         el.dispatchEvent(new Event("input", { bubbles: true }));`,
        [selector, value],
      );
    // At 1024x768 the desk's form, panel and list do not fit at once: the control is brought into view first.
    const centre = async (script) => {
      await session.execute(`(() => { ${script} })().scrollIntoView({ block: "center" })`);
      await sleep(300);
      // A dialog's opening transition ended, so its button stays where it is measured.
      await wait("return document.getAnimations().filter((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity).length === 0", "the screen still");
      return session.execute(`const el = (() => { ${script} })(); const b = el.getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2];`);
    };
    const button = (text) => `[...document.querySelectorAll("main button")].find((b) => b.textContent.includes(${JSON.stringify(text)}))`;
    // `seen` (a function of the list's table) is true once the rows show the write.
    const watch = (seen) =>
      session.execute(`
        const w = (window.__watch = { at: null, frame: null });
        const seen = ${seen};
        const look = () => {
          if (w.at !== null || !seen(document.querySelector('[data-testid="active-orders"]'))) return;
          w.at = Date.now();
          requestAnimationFrame(() => (w.frame = Date.now()));
          w.observer.disconnect();
        };
        w.observer = new MutationObserver(look);
        w.observer.observe(document.querySelector('[data-testid="active-orders"]'), { childList: true, subtree: true, characterData: true });`);
    const watched = async (t) => {
      try {
        await wait("return window.__watch.frame !== null", "the list showing the write");
      } catch (error) {
        writeFileSync(join(SHOTS, "write-failed.png"), await session.screenshot());
        console.log(await session.execute(`return [document.querySelector("[data-backdrop]")?.innerText ?? "no dialog", [...document.querySelectorAll('[data-testid="active-orders"] [data-order-id]')].slice(0, 4).map((r) => r.dataset.orderId + " " + r.children[6].textContent).join(" | ")].join(" // ")`));
        throw error;
      }
      const w = await session.execute("return window.__watch");
      return { shown: w.at - t.sentMs, frame: w.frame - t.sentMs, settled: t.settled };
    };
    const newestId = () => session.execute(`return Number(document.querySelector('[data-testid="active-orders"] [data-order-id]').dataset.orderId)`);
    const writes = { "new order": [], payment: [], "status change": [] };
    for (let run = 0; run < RUNS; run++) {
      // A new order: a customer and a line in the form, then the X click on "Buyurtmani Tasdiqlash".
      const newest = await newestId();
      await session.execute(`document.querySelector('[data-testid="customer-picker"] input').click()`);
      await wait(`return !!document.querySelector('[data-testid="customer-picker"] [role=option]')`, "the picker's list");
      await session.execute(`document.querySelector('[data-testid="customer-picker"] [role=option]').click()`);
      const service = await session.execute(`return document.querySelector("#service-names option")?.value ?? null`);
      await fill('input[aria-label="Xizmat nomi"]', service ?? "Banner");
      await fill('input[aria-label="Narxi"]', "125000");
      await session.execute(`${button("Savatchaga qo'shish")}.click()`);
      await wait(`return !${button("Buyurtmani Tasdiqlash")}.disabled`, "the order ready to save");
      await watch(`(t) => Number(t.querySelector("[data-order-id]")?.dataset.orderId) > ${newest}`);
      let [x, y] = await centre(`return ${button("Buyurtmani Tasdiqlash")}`);
      writes["new order"].push(await watched(await xw.click(x, y)));

      // A payment through the payment panel on the first row that still owes (the new order was paid in cash).
      const [id, paidBefore] = await session.execute(`
        const r = [...document.querySelectorAll('[data-testid="active-orders"] [data-order-id]')].find((row) => /[1-9]/.test(row.children[5].textContent));
        return r ? [Number(r.dataset.orderId), r.children[4].textContent] : [null, null];`);
      if (id === null) throw new Error("no row in the desk's list owes anything");
      // Typed on X keys: the amount field takes keys, not a value set from outside.
      const typeX = async (selector, text) => {
        const [fx, fy] = await centre(`return document.querySelector(${JSON.stringify(selector)})`);
        await xw.click(fx, fy);
        execFileSync("xdotool", ["key", "ctrl+a", "BackSpace"], { env });
        execFileSync("xdotool", ["type", "--delay", "20", text], { env });
      };
      await typeX('[data-testid="payment-panel"] input[placeholder="Masalan: 1024"]', String(id));
      await typeX('[data-testid="payment-panel"] input[placeholder="0"]', "1000");
      await watch(`(t) => { const r = t.querySelector('[data-order-id="${id}"]'); return !!r && r.children[4].textContent !== ${JSON.stringify(paidBefore)}; }`);
      [x, y] = await centre(`return [...document.querySelectorAll('[data-testid="payment-panel"] button')].find((b) => b.textContent.includes("To'lovni tasdiqlash"))`);
      writes.payment.push(await watched(await xw.click(x, y)));
      // The payment's notice ("To'lov muvaffaqiyatli qabul qilindi!") is closed before the next write.
      await wait("return !!document.querySelector('[data-backdrop] button')", "the payment's notice");
      await xw.key("Return");
      await wait("return !document.querySelector('[data-backdrop]')", "the notice closed");

      // A status change: "Yakunlash" on the first row that offers it (an order in print), then the X click on the confirmation's button.
      const done = await session.execute(`
        const b = document.querySelector('[data-testid="active-orders"] [data-order-id] button[title="Yakunlash"]');
        if (!b) return null;
        b.scrollIntoView({ block: "center" });
        return Number(b.closest("[data-order-id]").dataset.orderId);`);
      if (done === null) throw new Error("no row in the desk's list offers Yakunlash");
      console.log(`  (run ${run + 1}: new order ${newest + 1}?, payment on ${id}, Yakunlash on ${done})`);
      await sleep(300);
      [x, y] = await centre(`return document.querySelector('[data-order-id="${done}"] button[title="Yakunlash"]')`);
      await xw.click(x, y);
      await wait(`return !!document.querySelector('[data-backdrop]')?.innerText.includes("Yakunlash")`, "the confirmation");
      await watch(`(t) => { const r = t.querySelector('[data-order-id="${done}"]'); return !r || r.textContent.includes("Yakunlangan"); }`);
      // Enter presses the confirmation's own button (an X key: the dialog's focus is on it).
      writes["status change"].push(await watched(await xw.key("Return")));
      await wait("return !document.querySelector('[data-backdrop]')", "the confirmation closed");
      await session.execute(`document.querySelector('[data-testid="active-orders-scroll"]').scrollTop = 0`);
      await sleep(300);
    }
    const stall = await heartbeat.take();
    await heartbeat.stop();
    console.log(`\na write at the point-of-sale desk, X click to the list showing it, ${RUNS} runs (goal <= 300 ms; load ${load()}; ${cpuSince(cpuStart)}; page's longest stall ${stall.toFixed(0)} ms):`);
    for (const [what, r] of Object.entries(writes)) {
      const settled = r.map((w) => w.settled).filter((v) => v !== null);
      console.log(`  ${what.padEnd(13)} rows hold it ${fmt(r.map((w) => w.shown))}; the frame after ${fmt(r.map((w) => w.frame))}; window settled ${fmt(settled)}`);
    }
  }

  const typeInto = async (label, fieldScript, text) => {
    const first = [];
    const settled = [];
    const handler = [];
    for (let run = 0; run < RUNS; run++) {
      const [x, y] = await session.execute(fieldScript);
      await xw.click(x, y);
      for (let i = 0; i < text.length; i++) {
        const keysym = text[i] === " " ? "space" : text[i];
        const shot = run === RUNS - 1 && i === text.length - 1 ? join(SHOTS, `key-${label.replace(/ /g, "-")}`) : "-";
        const t = await xw.key(keysym, shot);
        const seen = await pageInput();
        if (t.first !== null) first.push(t.first);
        if (t.settled !== null) settled.push(t.settled);
        if (seen.keydown) handler.push(seen.keydown - t.sentMs);
        if (shot !== "-") for (const s of ["first", "settled"]) toPng(`${shot}-${s}.ppm`);
      }
      for (let i = 0; i < text.length; i++) await xw.key("BackSpace");
    }
    console.log(`  ${label}: X key -> page's keydown ${fmt(handler)}; first change ${fmt(first)}; settled ${fmt(settled)}`);
  };
  const fieldCentre = (selector) =>
    `const el = document.querySelector(${JSON.stringify(selector)}); const b = el.getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2];`;

  if (parts.includes("keys")) {
    console.log(`\none keystroke, ${RUNS} runs of "Mijoz 12" (load ${load()}):`);
    const cpuStart = cpuOf();
    await xw.click(where.tabs.orders[0], where.tabs.orders[1]);
    await wait(`return !!document.querySelector('[data-testid="active-orders"] [data-order-id]')`, "the desk's rows");
    // The picker's closed field opens it; its own search field then has the focus.
    const [px, py] = await session.execute(fieldCentre('[data-testid="customer-picker"] input'));
    await xw.click(px, py);
    await wait(`return !!document.querySelector('[data-testid="customer-picker"] input[placeholder="Qidirish..."]')`, "the picker's search");
    await typeInto("desk customer search", fieldCentre('[data-testid="customer-picker"] input[placeholder="Qidirish..."]'), "Mijoz 12");
    await xw.key("Escape");
    await xw.click(where.tabs.customers[0], where.tabs.customers[1]);
    await wait(`return !!document.querySelector('input[placeholder="Qidirish (ID, Ism, Tel)..."]')`, "the customers screen");
    await typeInto("customers search", fieldCentre('input[placeholder="Qidirish (ID, Ism, Tel)..."]'), "Mijoz 12");
    console.log(`  ${cpuSince(cpuStart)}`);
  }

  if (parts.includes("dialog")) {
    const open = [];
    const close = [];
    await xw.click(where.tabs.orders[0], where.tabs.orders[1]);
    await sleep(500);
    for (let run = 0; run < RUNS; run++) {
      const shot = run === RUNS - 1;
      where = await rects();
      const o = await xw.click(where.guide[0], where.guide[1], shot ? join(SHOTS, "dialog-open") : "-");
      if (!(await session.execute(`return !!document.querySelector('[aria-labelledby="guide-title"] button')`))) {
        console.log(`  run ${run + 1}: the click on Qo'llanma opened no dialog (first change ${o.first} ms); not counted`);
        continue;
      }
      if (o.first !== null) open.push(o.first);
      const [cx, cy] = await session.execute(fieldCentre('[aria-labelledby="guide-title"] button'));
      const c = await xw.click(cx, cy, shot ? join(SHOTS, "dialog-close") : "-");
      if (c.first !== null) close.push(c.first);
      await wait(`return !document.querySelector('[aria-labelledby="guide-title"]')`, "the guide dialog closed");
      await pageInput();
    }
    for (const s of ["dialog-open", "dialog-close"]) for (const m of ["first", "settled"]) toPng(join(SHOTS, `${s}-${m}.ppm`));
    console.log(`\nthe guide dialog on the desk, ${RUNS} runs (load ${load()}): open, first change ${fmt(open)}; close, first change ${fmt(close)}`);
  }

  if (parts.includes("memory")) {
    const sum = (m) => m.ui + m.web + m.network;
    const show = (m) => `${sum(m).toFixed(0)} MiB (ui ${m.ui.toFixed(0)}, web ${m.web.toFixed(0)}, network ${m.network.toFixed(0)})`;
    const now = Object.fromEntries(Object.entries(pids).map(([k, pid]) => [k, pssMiB(pid)]));
    // The bare window on the same pages, from the same server, signed out.
    const bare = spawn(tool("bare_window"), [`http://127.0.0.1:${port}/`], { env: { ...env, XDG_DATA_HOME: join(tools, "bare-data") }, stdio: "ignore" });
    let bp;
    for (let i = 0; i < 100 && !(bp = appProcesses(process.pid, "bare_window")); i++) await sleep(100);
    await sleep(5000);
    const bareMem = Object.fromEntries(Object.entries(bp).map(([k, pid]) => [k, pssMiB(pid)]));
    bare.kill();
    console.log(`\nmemory, PSS of the three processes (load ${load()}):`);
    console.log(`  bare WebKitGTK window, same pages: ${show(bareMem)}`);
    console.log(`  signed in:                         ${show(memory.signedIn)}  ${(sum(memory.signedIn) / sum(bareMem)).toFixed(2)}x`);
    console.log(`  after a tour of every screen:      ${show(afterTour)}  ${(sum(afterTour) / sum(bareMem)).toFixed(2)}x`);
    if (memory.afterClicks)
      console.log(`  after the measured tour (clicks):  ${show(memory.afterClicks)}  ${(sum(memory.afterClicks) / sum(bareMem)).toFixed(2)}x (goal <= 1.5x)`);
    console.log(`  at the end of the bench:           ${show(now)}  ${(sum(now) / sum(bareMem)).toFixed(2)}x (goal <= 1.5x)`);
  }
  console.log(`\nscreenshots: ${SHOTS}`);
} finally {
  await session?.close().catch(() => {});
  driver?.stop();
  xw.stop();
  openbox.kill();
  await xvfb.stop();
  for (const service of syncServices) await service.stop();
  rmSync(tools, { recursive: true, force: true });
  if (dataHome) rmSync(dataHome, { recursive: true, force: true });
}

/** What the shop's file holds, in a line. */
function shopSize(file) {
  const count = (sql) => execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
  return `${count("SELECT COUNT(*) FROM customers")} customers, ${count("SELECT COUNT(*) FROM orders")} orders ` +
    `(${count("SELECT COUNT(*) FROM orders WHERE is_archived = 0")} active), ${count("SELECT COUNT(*) FROM expenses")} cash-book entries, ` +
    `${count("SELECT COUNT(*) FROM audit_logs")} audit rows`;
}

function mkdtempLike(prefix) {
  const dir = join(tmpdir(), prefix + process.pid);
  mkdirSync(dir, { recursive: true });
  return dir;
}
