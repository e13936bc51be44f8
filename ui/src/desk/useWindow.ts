import { useCallback, useState, type UIEvent } from "react";

/**
 * Which rows of a long list of fixed-height rows to put in the page: those in
 * view plus a margin. The list keeps its full height (padding above and below
 * the drawn rows), so it scrolls and reads as the whole list in order.
 */
export function useWindow(count: number, rowHeight: number, viewHeight: number, overscan = 8) {
  const [scrollTop, setScrollTop] = useState(0);
  const onScroll = useCallback((event: UIEvent<HTMLElement>) => setScrollTop(event.currentTarget.scrollTop), []);
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + overscan);
  return {
    first,
    last,
    padTop: first * rowHeight,
    padBottom: (count - last) * rowHeight,
    onScroll,
  };
}
