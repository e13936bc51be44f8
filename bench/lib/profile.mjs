// Where an opening of a desk spends its time, for reading beside the figures:
// the page's network timings, the renderer main thread's traced work by kind
// and its longer tasks in order, and the JavaScript functions that took most.

import { chainInPage, openTime } from "./desk.mjs";

const TRACE_CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "blink.user_timing"];
// The shortest top-level task listed, in microseconds.
const TASK_MIN_US = Number(process.env.TRACE_MIN_US ?? 2000);

function rpcTimings(page) {
  return page.evaluate(() =>
    performance
      .getEntriesByType("resource")
      .filter((e) => e.name.endsWith("/api/rpc"))
      .map((e) => `+${e.startTime.toFixed(0)} ${(e.responseEnd - e.startTime).toFixed(0)}ms (wait ${(e.responseStart - e.requestStart).toFixed(0)}, body ${(e.responseEnd - e.responseStart).toFixed(0)}, ${e.encodedBodySize} B)`),
  );
}

/** Self time of each traced event name on the renderer's main thread, and its top-level tasks. */
function summariseTrace(events) {
  const main = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain");
  if (!main) return { kinds: [], tasks: [] };
  const slices = events
    .filter((e) => e.ph === "X" && e.pid === main.pid && e.tid === main.tid && e.dur !== undefined)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const stack = [];
  const tasks = [];
  const origin = slices.length ? slices[0].ts : 0;
  for (const slice of slices) {
    while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= slice.ts) stack.pop();
    const parent = stack.at(-1);
    if (parent) parent.childTime = (parent.childTime ?? 0) + slice.dur;
    else if (slice.dur >= TASK_MIN_US) tasks.push(slice);
    slice.parent = parent;
    stack.push(slice);
  }
  for (const slice of slices) self.set(slice.name, (self.get(slice.name) ?? 0) + slice.dur - (slice.childTime ?? 0));
  const kinds = [...self].sort((a, b) => b[1] - a[1]).slice(0, 12);
  // A task's biggest inner kinds say what it was.
  const inner = (task) => {
    const inside = new Map();
    for (const slice of slices) {
      if (slice.ts < task.ts || slice.ts >= task.ts + task.dur || slice === task) continue;
      inside.set(slice.name, (inside.get(slice.name) ?? 0) + slice.dur - (slice.childTime ?? 0));
    }
    return [...inside].sort((a, b) => b[1] - a[1]).slice(0, 4);
  };
  // Style and layout passes of note, with how much each went over.
  const passes = slices
    .filter((e) => (e.name === "Layout" || e.name === "UpdateLayoutTree") && e.dur >= 1500)
    .map((e) => {
      const args = e.name === "Layout" ? `${e.args?.beginData?.dirtyObjects ?? "?"} of ${e.args?.beginData?.totalObjects ?? "?"} objects` : `${e.args?.elementCount ?? "?"} elements`;
      return { at: (e.ts - origin) / 1000, what: `${e.name} ${(e.dur / 1000).toFixed(1)} ms, ${args}${e.parent ? ` in ${e.parent.name}` : ""}` };
    });
  const marks = events
    .filter((e) => e.cat?.includes("blink.user_timing") && e.name.startsWith("desk:") && e.ph !== "e")
    .map((e) => ({ at: (e.ts - origin) / 1000, what: `mark ${e.name}` }));
  // The requests' own milestones, placed among the tasks.
  const network = events
    .filter((e) => e.pid === main.pid && /^Resource(SendRequest|ReceiveResponse|Finish)$/.test(e.name))
    .map((e) => ({ at: (e.ts - origin) / 1000, what: `${e.name.slice(8)} ${e.args?.data?.requestId ?? ""}` }));
  return {
    kinds,
    tasks: [...tasks.map((t) => ({ at: (t.ts - origin) / 1000, dur: t.dur / 1000, inner: inner(t) })), ...network, ...passes, ...marks].sort((a, b) => a.at - b.at),
  };
}

/** Self time per JavaScript function in a CPU profile, largest first. */
function summariseProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const deltas = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byId.get(profile.samples[i]);
    const f = node.callFrame;
    const file = f.url ? f.url.split("/").pop() : "";
    const key = `${f.functionName || "(anonymous)"} ${file}${f.url ? `:${f.lineNumber + 1}:${f.columnNumber + 1}` : ""}`;
    self.set(key, (self.get(key) ?? 0) + (deltas[i + 1] ?? 0));
  }
  return [...self].filter(([key]) => !key.startsWith("(idle)")).sort((a, b) => b[1] - a[1]).slice(0, 20);
}

/** Runs `step` under Chromium's tracing; resolves with its result and the main thread's summary. */
export async function traced(page, cdp, step) {
  const events = [];
  const collect = (message) => events.push(...message.value);
  cdp.on("Tracing.dataCollected", collect);
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: TRACE_CATEGORIES }, transferMode: "ReportEvents" });
  const result = await step();
  await cdp.send("Tracing.end");
  await complete;
  cdp.off("Tracing.dataCollected", collect);
  return { result, trace: summariseTrace(events) };
}

/** Runs `step` under the CPU profiler; resolves with its result and the JavaScript functions that took most. */
export async function profiled(cdp, step) {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
  await cdp.send("Profiler.start");
  const result = await step();
  const { profile } = await cdp.send("Profiler.stop");
  return { result, functions: summariseProfile(profile) };
}

export function printProfile(functions) {
  for (const [key, us] of functions) console.log(`    ${(us / 1000).toFixed(1).padStart(6)}  ${key}`);
}

export function printTrace(trace) {
  const busy = trace.tasks.filter((t) => !t.what).reduce((sum, t) => sum + t.dur, 0);
  console.log(`  main thread: ${busy.toFixed(0)} ms in tasks of ${TASK_MIN_US / 1000} ms or more; self time: ${trace.kinds.map(([name, us]) => `${name} ${(us / 1000).toFixed(1)}`).join(", ")}`);
  for (const task of trace.tasks) {
    if (task.what) console.log(`    +${task.at.toFixed(0)} ms ${task.what}`);
    else console.log(`    +${task.at.toFixed(0)} ms task ${task.dur.toFixed(1)} ms: ${task.inner.map(([name, us]) => `${name} ${(us / 1000).toFixed(1)}`).join(", ")}`);
  }
}

/**
 * Traces the loading chain fetched in the page, then (leaving it in between
 * with `leave`) opens the desk `tab` twice more, once traced and once under
 * the CPU profiler, and prints what each shows.
 */
export async function explainOpen(page, tab, leave) {
  const cdp = await page.context().newCDPSession(page);

  const chain = await traced(page, cdp, () => chainInPage(page, 1));
  console.log(`  ${tab}: the chain fetched in the page, traced: ${chain.result[0].toFixed(0)} ms`);
  printTrace(chain.trace);

  await page.evaluate(() => performance.clearResourceTimings());
  const open = await traced(page, cdp, () => openTime(page, tab));
  console.log(`  ${tab} opened, traced: ${open.result.toFixed(0)} ms; requests: ${(await rpcTimings(page)).join("; ")}`);
  printTrace(open.trace);

  await leave(page);
  const run = await profiled(cdp, () => openTime(page, tab));
  console.log(`  ${tab} opened, profiled: ${run.result.toFixed(0)} ms; JavaScript self time (ms):`);
  printProfile(run.functions);
  await cdp.detach();
}
