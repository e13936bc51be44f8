import { useEffect, type DependencyList, type EffectCallback } from "react";

// A hidden window draws no frames: the effect then runs after this long anyway.
const NO_FRAME_MS = 100;

/**
 * Runs `run` once the frame being prepared has been painted: the task after
 * the next animation frame, or after a short while should no frame come.
 * Returns a cancel.
 */
export function afterPaint(run: () => void): () => void {
  let pending = true;
  let next = 0;
  const finish = () => {
    pending = false;
    cancelAnimationFrame(frame);
    clearTimeout(next);
    clearTimeout(fallback);
  };
  const go = () => {
    if (!pending) return;
    finish();
    run();
  };
  const frame = requestAnimationFrame(() => {
    next = window.setTimeout(go, 0);
  });
  const fallback = window.setTimeout(go, NO_FRAME_MS);
  return finish;
}

/**
 * `useEffect` whose effect waits until the screen's frame has been painted.
 * A screen's loading goes through it: without a GPU a reply parsed and drawn
 * before that frame (the 5,000 customers, the desks' lists) held the new
 * screen back by tens of milliseconds after the click; now the screen shows
 * at once and its rows follow.
 */
export function useEffectAfterPaint(effect: EffectCallback, deps: DependencyList) {
  useEffect(() => {
    let cleanup: ReturnType<EffectCallback>;
    const cancel = afterPaint(() => {
      cleanup = effect();
    });
    return () => {
      cancel();
      if (typeof cleanup === "function") cleanup();
    };
    // The caller's dependencies are the effect's own; the linter checks them at each call (additionalHooks in eslint.config.js).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}
