import { useVirtualizer } from "@tanstack/react-virtual";
import type { RefObject } from "react";

/**
 * Windowing for long lists: only the rows in view (and a few around them) are
 * rendered. Rows are measured once drawn; a row that measures 0 (not laid out
 * yet) keeps its estimate so the window never balloons to the whole list.
 */
export function useWindowedRows(count: number, scrollRef: RefObject<HTMLElement | null>, estimate: number) {
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => estimate,
    overscan: 8,
    measureElement: (element) => element.getBoundingClientRect().height || estimate,
  });
  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? total - items[items.length - 1].end : 0;
  return { items, before, after, measure: virtualizer.measureElement };
}
