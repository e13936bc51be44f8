import { afterEach, beforeEach } from "vitest";

/**
 * jsdom lays nothing out, so a windowed list would see a box 0 px high.
 * Called in a describe block: every element there reports `height` as its
 * visible height.
 */
export function fakeViewportHeight(height: number) {
  const own = Object.getOwnPropertyDescriptor(HTMLElement.prototype, "clientHeight");
  beforeEach(() => {
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => height });
  });
  afterEach(() => {
    if (own) Object.defineProperty(HTMLElement.prototype, "clientHeight", own);
  });
}
