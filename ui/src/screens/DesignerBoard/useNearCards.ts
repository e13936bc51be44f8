import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

// How far beyond the visible part of the board a card still counts as near.
const MARGIN_PX = 600;

/**
 * Which cards of the board are in or near the view. A board of dozens of cards
 * draws the tiles of those a person can see and the others as they scroll
 * near. Cards that appear are judged from their place before the first paint,
 * so the board shows its tiles in the same frame as its cards; one observer
 * then follows the scrolling for all of them.
 */
export function useNearCards() {
  const supported = typeof IntersectionObserver !== "undefined";
  const [near, setNear] = useState<ReadonlySet<number>>(new Set());
  const observer = useRef<IntersectionObserver | null>(null);
  const watched = useRef(new Map<number, HTMLElement>());
  const unjudged = useRef(new Set<number>());

  const update = useCallback((changes: [number, boolean][]) => {
    setNear((current) => {
      const next = new Set(current);
      for (const [id, isNear] of changes) {
        if (isNear) next.add(id);
        else next.delete(id);
      }
      const same = next.size === current.size && [...next].every((id) => current.has(id));
      return same ? current : next;
    });
  }, []);

  useEffect(() => {
    if (!supported) return;
    const io = new IntersectionObserver(
      (entries) =>
        update(entries.map((entry) => [Number((entry.target as HTMLElement).dataset.designerId), entry.isIntersecting])),
      { rootMargin: `${MARGIN_PX}px 0px` },
    );
    observer.current = io;
    watched.current.forEach((element) => io.observe(element));
    return () => {
      io.disconnect();
      observer.current = null;
    };
  }, [supported, update]);

  // New cards: their place is known once laid out, before anything is painted.
  useLayoutEffect(() => {
    if (!supported || unjudged.current.size === 0) return;
    const changes: [number, boolean][] = [];
    for (const id of unjudged.current) {
      const element = watched.current.get(id);
      if (!element) continue;
      const box = element.getBoundingClientRect();
      changes.push([id, box.bottom >= -MARGIN_PX && box.top <= window.innerHeight + MARGIN_PX]);
    }
    unjudged.current.clear();
    update(changes);
  });

  // One ref callback per card for the board's life, so a render never re-observes.
  const callbacks = useRef(new Map<number, (element: HTMLElement | null) => void>());
  const watch = useCallback(
    (id: number) => {
      let callback = callbacks.current.get(id);
      if (!callback) {
        callback = (element: HTMLElement | null) => {
          const old = watched.current.get(id);
          if (old) observer.current?.unobserve(old);
          if (element) {
            watched.current.set(id, element);
            unjudged.current.add(id);
            observer.current?.observe(element);
          } else {
            watched.current.delete(id);
            unjudged.current.delete(id);
          }
        };
        callbacks.current.set(id, callback);
      }
      return callback;
    },
    [],
  );

  // Without an observer (an old web view) every card counts as near.
  const isNear = useCallback((id: number) => !supported || near.has(id), [supported, near]);
  return { isNear, watch };
}
