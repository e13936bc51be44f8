import { useCallback, useLayoutEffect, useRef, useState, type UIEvent } from "react";

/** A row's height before any is measured: a one-line row, a little under most, so the first drawing tends to cover the view. */
export const ROW_ESTIMATE = 48;
// Half a view or so: each scroll redraws the window, so a larger margin only
// costs rows drawn on every opening.
const OVERSCAN_PX = 320;

interface Span {
  first: number;
  last: number;
  padTop: number;
  padBottom: number;
}

/** The rows that reach from `from` to `to` pixels, with the heights known and `estimate` for the rest. */
function span(heights: number[], estimate: number, count: number, from: number, to: number): Span {
  let offset = 0;
  let i = 0;
  while (i < count && offset + (heights[i] ?? estimate) < from) offset += heights[i++] ?? estimate;
  const first = i;
  const padTop = offset;
  while (i < count && offset < to) offset += heights[i++] ?? estimate;
  const last = i;
  let padBottom = 0;
  for (; i < count; i++) padBottom += heights[i] ?? estimate;
  return { first, last, padTop, padBottom };
}

/**
 * Windowing for a long list whose rows differ in height: only the rows near
 * the scroll position are in the page, with spacers standing for the rest, so
 * the list still scrolls through every row in order. Heights of drawn rows
 * are measured and remembered; the others count as an estimate, which the
 * first rows measured set once (a changing estimate would move the rows
 * under the reader).
 * Lists up to `threshold` rows are drawn whole; `overscan` pixels above and
 * below the view are drawn ahead of the scroll; `firstEstimate` is the height
 * guessed before any row is measured.
 */
export function useRowWindow(
  count: number,
  viewHeight: number,
  threshold = 200,
  overscan = OVERSCAN_PX,
  firstEstimate = ROW_ESTIMATE,
) {
  const heights = useRef<number[]>([]);
  const estimate = useRef(firstEstimate);
  const learned = useRef(false);
  const rows = useRef(new Map<number, HTMLElement>());
  const [scrollTop, setScrollTop] = useState(0);
  const [, setMeasured] = useState(0);
  const windowed = count > threshold;

  const lastScroll = useRef(0);
  const onScroll = useCallback((event: UIEvent<HTMLElement>) => {
    lastScroll.current = event.currentTarget.scrollTop;
    setScrollTop(lastScroll.current);
  }, []);
  // A scroll box put back in the page (left out while far from the view)
  // starts where it was left, where the window's rows are.
  const scroller = useCallback((box: HTMLElement | null) => {
    if (box && lastScroll.current > 0 && box.scrollTop !== lastScroll.current) box.scrollTop = lastScroll.current;
  }, []);

  const from = scrollTop - overscan;
  const to = scrollTop + viewHeight + overscan;
  const { first, last, padTop, padBottom } = windowed ? span(heights.current, estimate.current, count, from, to) : { first: 0, last: count, padTop: 0, padBottom: 0 };

  // Measure what was drawn. The spacers stand only for rows not drawn, so a
  // changed height redraws at once only when the true heights leave part of
  // the view and its overscan uncovered; otherwise the next render uses them.
  useLayoutEffect(() => {
    if (!windowed) return;
    let changed = false;
    let total = 0;
    let measured = 0;
    rows.current.forEach((el, index) => {
      const height = el.getBoundingClientRect().height;
      if (height > 0 && heights.current[index] !== height) {
        heights.current[index] = height;
        changed = true;
      }
      if (height > 0) {
        total += height;
        measured++;
      }
    });
    if (!changed) return;
    if (!learned.current && measured > 0) {
      estimate.current = total / measured;
      learned.current = true;
    }
    const needed = span(heights.current, estimate.current, count, from, to);
    if (needed.first < first || needed.last > last) setMeasured((n) => n + 1);
  });

  const measure = useCallback(
    (index: number) => (el: HTMLElement | null) => {
      if (el) rows.current.set(index, el);
      else rows.current.delete(index);
    },
    [],
  );

  return { windowed, first, last, padTop, padBottom, onScroll, scroller, measure };
}
