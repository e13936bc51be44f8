import { render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useEffectAfterPaint } from "./useEffectAfterPaint";

// Frames come only when the test says so.
let frames: FrameRequestCallback[] = [];
const paintFrame = () => frames.splice(0).forEach((f) => f(performance.now()));

function Probe({ effect, dep = 0 }: { effect: () => void | (() => void); dep?: number }) {
  useEffectAfterPaint(() => effect(), [effect, dep]);
  return null;
}

describe("useEffectAfterPaint", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (f: FrameRequestCallback) => frames.push(f));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => {
      if (id > 0) delete frames[id - 1];
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("runs in the task after the next frame, not while the screen is committed", () => {
    const effect = vi.fn();
    render(<Probe effect={effect} />);
    expect(effect).not.toHaveBeenCalled();
    paintFrame();
    expect(effect).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(effect).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(200);
    expect(effect).toHaveBeenCalledTimes(1);
  });

  it("runs after 100 ms when no frame comes (a hidden window)", () => {
    const effect = vi.fn();
    render(<Probe effect={effect} />);
    vi.advanceTimersByTime(99);
    expect(effect).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(effect).toHaveBeenCalledTimes(1);
    paintFrame();
    vi.advanceTimersByTime(200);
    expect(effect).toHaveBeenCalledTimes(1);
  });

  it("never runs for a screen closed before its frame; runs the effect's cleanup when closed after", () => {
    const closedEarly = vi.fn();
    render(<Probe effect={closedEarly} />).unmount();
    paintFrame();
    vi.advanceTimersByTime(200);
    expect(closedEarly).not.toHaveBeenCalled();

    const cleanup = vi.fn();
    const view = render(<Probe effect={() => cleanup} />);
    paintFrame();
    vi.advanceTimersByTime(0);
    expect(cleanup).not.toHaveBeenCalled();
    view.unmount();
    expect(cleanup).toHaveBeenCalledTimes(1);
  });

  it("runs again after a frame when a dependency changes, cleaning up the run before", () => {
    const runs: number[] = [];
    const cleanups: number[] = [];
    const effect = (dep: number) => () => {
      runs.push(dep);
      return () => cleanups.push(dep);
    };
    const view = render(<Probe effect={effect(1)} dep={1} />);
    paintFrame();
    vi.advanceTimersByTime(0);
    view.rerender(<Probe effect={effect(2)} dep={2} />);
    expect(cleanups).toEqual([1]);
    expect(runs).toEqual([1]);
    paintFrame();
    vi.advanceTimersByTime(0);
    expect(runs).toEqual([1, 2]);
  });
});
