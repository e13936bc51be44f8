import { measureElement, observeElementRect, useVirtualizer } from "@tanstack/react-virtual";
import { useRef } from "react";

interface ListWindowOptions {
  count: number;
  /** A row's height before it is measured. */
  estimate: number;
  /** Height of the scrolling box, used until the box itself is measured. */
  viewHeight: number;
  /** Lists up to this many rows (about what a window draws) are drawn whole. */
  threshold?: number;
  /** Rows drawn beyond each edge of the view. */
  overscan?: number;
}

/**
 * Windowing for a long list in its own scrolling box: only the rows near the
 * scroll position are in the page, with spacers above and below standing for
 * the rest, so the list scrolls through every row in order. Rows may differ
 * in height: each drawn row (given `measure` as its ref and its index as
 * data-index) is measured.
 */
export function useListWindow<Box extends HTMLElement>({ count, estimate, viewHeight, threshold = 30, overscan = 6 }: ListWindowOptions) {
  const box = useRef<Box>(null);
  const windowed = count > threshold;
  const virtualizer = useVirtualizer({
    count: windowed ? count : 0,
    getScrollElement: () => box.current,
    estimateSize: () => estimate,
    overscan,
    initialRect: { width: 0, height: viewHeight },
    // A box not laid out yet (or hidden) has no height: it counts as a full
    // view, so the first rows are drawn rather than none.
    observeElementRect: (instance, report) =>
      observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { width: rect.width, height: viewHeight })),
    // Likewise a row not laid out keeps its estimate instead of counting as nothing.
    measureElement: (element, entry, instance) => measureElement(element, entry, instance) || estimate,
  });

  if (!windowed) return { box, windowed, first: 0, last: count, padTop: 0, padBottom: 0, measure: undefined };
  const items = virtualizer.getVirtualItems();
  const head = items[0];
  const tail = items[items.length - 1];
  return {
    box,
    windowed,
    first: head ? head.index : 0,
    last: tail ? tail.index + 1 : 0,
    padTop: head ? head.start : 0,
    padBottom: tail ? virtualizer.getTotalSize() - tail.end : virtualizer.getTotalSize(),
    measure: virtualizer.measureElement,
  };
}
