import { useCallback, useLayoutEffect, useRef, useState, type UIEvent } from "react";

const ESTIMATE = 64;
const OVERSCAN_PX = 600;

/**
 * Windowing for a long list whose rows differ in height: only the rows near
 * the scroll position are in the page, with spacers standing for the rest, so
 * the list still scrolls through every row in order. Heights of drawn rows
 * are measured and remembered; the others count as an estimate.
 * Lists up to `threshold` rows are drawn whole; `overscan` pixels above and
 * below the view are drawn ahead of the scroll; `estimate` is the height a
 * row not yet drawn counts as.
 */
export function useRowWindow(
  count: number,
  viewHeight: number,
  threshold = 200,
  overscan = OVERSCAN_PX,
  estimate = ESTIMATE,
) {
  const heights = useRef<number[]>([]);
  const rows = useRef(new Map<number, HTMLElement>());
  const [scrollTop, setScrollTop] = useState(0);
  const [, setMeasured] = useState(0);
  const windowed = count > threshold;

  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop), []);

  let first = 0;
  let last = count;
  let padTop = 0;
  let padBottom = 0;
  if (windowed) {
    const h = heights.current;
    let offset = 0;
    let i = 0;
    const from = scrollTop - overscan;
    const to = scrollTop + viewHeight + overscan;
    while (i < count && offset + (h[i] ?? estimate) < from) offset += h[i++] ?? estimate;
    first = i;
    padTop = offset;
    while (i < count && offset < to) offset += h[i++] ?? estimate;
    last = i;
    for (; i < count; i++) padBottom += h[i] ?? estimate;
  }

  // Measure what was drawn. The spacers count rows that are not drawn, so a
  // measured height changes neither; the rows are drawn again only when the
  // drawn ones no longer reach the end of the view.
  useLayoutEffect(() => {
    if (!windowed) return;
    let changed = false;
    rows.current.forEach((el, index) => {
      const height = el.getBoundingClientRect().height;
      if (height > 0 && heights.current[index] !== height) {
        heights.current[index] = height;
        changed = true;
      }
    });
    if (!changed || last >= count) return;
    let bottom = padTop;
    for (let i = first; i < last; i++) bottom += heights.current[i] ?? estimate;
    if (bottom < scrollTop + viewHeight + overscan) setMeasured((n) => n + 1);
  });

  const measure = useCallback(
    (index: number) => (el: HTMLElement | null) => {
      if (el) rows.current.set(index, el);
      else rows.current.delete(index);
    },
    [],
  );

  return { windowed, first, last, padTop, padBottom, onScroll, measure };
}
