import { fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ROW_ESTIMATE, useRowWindow } from "./useRowWindow";

const VIEW = 300;
const OVERSCAN = 100;
let renders = 0;

/** A windowed list whose row i is heightOf(i) pixels tall, as the browser would lay it out. */
function List({ count, heightOf }: { count: number; heightOf: (i: number) => number }) {
  renders++;
  const view = useRowWindow(count, VIEW, 200, OVERSCAN);
  const indexes = Array.from({ length: view.last - view.first }, (_, k) => view.first + k);
  return (
    <div data-testid="box" onScroll={view.onScroll}>
      <div data-testid="top" style={{ height: view.padTop }} />
      {indexes.map((i) => (
        <div key={i} ref={view.windowed ? view.measure(i) : undefined} data-row={i} data-height={heightOf(i)} />
      ))}
      <div data-testid="bottom" style={{ height: view.padBottom }} />
    </div>
  );
}

const drawn = () => Array.from(document.querySelectorAll<HTMLElement>("[data-row]"), (el) => Number(el.dataset.row));
const px = (testId: string) => parseFloat(screen.getByTestId(testId).style.height || "0");

beforeEach(() => {
  renders = 0;
  // jsdom lays nothing out: a row's height is the one it says it has.
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    return { height: Number(this.dataset.height ?? 0) } as DOMRect;
  });
});

/** Rows drawn must reach over the view and its overscan at `scrollTop`, in order, with the spacers for the rest. */
function expectCovered(scrollTop: number, count: number, heightOf: (i: number) => number) {
  const rows = drawn();
  expect(rows).toEqual(Array.from({ length: rows.length }, (_, k) => rows[0] + k));
  const drawnHeight = rows.reduce((sum, i) => sum + heightOf(i), 0);
  expect(px("top")).toBeLessThanOrEqual(Math.max(0, scrollTop - OVERSCAN));
  expect(px("top") + drawnHeight).toBeGreaterThanOrEqual(Math.min(scrollTop + VIEW + OVERSCAN, px("top") + drawnHeight + px("bottom")));
  if (rows.at(-1)! < count - 1) expect(px("bottom")).toBeGreaterThan(0);
}

describe("useRowWindow", () => {
  it("draws a list up to the threshold whole", () => {
    render(<List count={200} heightOf={() => 30} />);
    expect(drawn()).toHaveLength(200);
  });

  it.each([
    ["rows shorter than the estimate", () => ROW_ESTIMATE * 0.6, 2],
    ["rows taller than the estimate", () => ROW_ESTIMATE * 2, 1],
    ["rows of mixed heights, shorter on the whole", (i: number) => (i % 5 === 0 ? ROW_ESTIMATE * 1.5 : ROW_ESTIMATE * 0.7), 2],
  ])("%s: the drawn rows cover the view once measured, redrawing only when they did not", (_, heightOf, expectedRenders) => {
    render(<List count={10_000} heightOf={heightOf} />);
    expectCovered(0, 10_000, heightOf);
    expect(drawn()[0]).toBe(0);
    expect(renders).toBe(expectedRenders);
  });

  it("scrolled far down, and to the end, draws the rows there and keeps every row in order", () => {
    const heightOf = (i: number) => (i % 3 === 0 ? 70 : 35);
    render(<List count={10_000} heightOf={heightOf} />);
    const box = screen.getByTestId("box");
    for (const scrollTop of [5_000, 200_000]) {
      fireEvent.scroll(box, { target: { scrollTop } });
      expectCovered(scrollTop, 10_000, heightOf);
    }
    // The end, as the browser allows it: the whole height less the view; the
    // whole height shrinks as the estimates give way to measured rows.
    for (let step = 0; step < 3 && px("bottom") > 0; step++) {
      const whole = px("top") + drawn().reduce((sum, i) => sum + heightOf(i), 0) + px("bottom");
      fireEvent.scroll(box, { target: { scrollTop: whole - VIEW } });
      expectCovered(whole - VIEW, 10_000, heightOf);
    }
    expect(drawn().at(-1)).toBe(9_999);
    expect(px("bottom")).toBe(0);
  });
});
