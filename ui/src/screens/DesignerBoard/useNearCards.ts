import { useCallback, useEffect, useRef, useState } from "react";

/**
 * Which cards of the board are in or near the view. A board of dozens of cards
 * draws the tiles of those a person can see and the others as they scroll
 * near. One observer serves every card, so the first answer for all of them is
 * one update of the board rather than one per card.
 */
export function useNearCards() {
  const supported = typeof IntersectionObserver !== "undefined";
  const [near, setNear] = useState<ReadonlySet<number>>(new Set());
  const observer = useRef<IntersectionObserver | null>(null);
  const watched = useRef(new Map<number, HTMLElement>());

  useEffect(() => {
    if (!supported) return;
    const io = new IntersectionObserver(
      (entries) =>
        setNear((current) => {
          const next = new Set(current);
          for (const entry of entries) {
            const id = Number((entry.target as HTMLElement).dataset.designerId);
            if (entry.isIntersecting) next.add(id);
            else next.delete(id);
          }
          const same = next.size === current.size && [...next].every((id) => current.has(id));
          return same ? current : next;
        }),
      { rootMargin: "600px 0px" },
    );
    observer.current = io;
    watched.current.forEach((element) => io.observe(element));
    return () => {
      io.disconnect();
      observer.current = null;
    };
  }, [supported]);

  // One ref callback per card for the board's life, so a render never re-observes.
  const callbacks = useRef(new Map<number, (element: HTMLElement | null) => void>());
  const watch = useCallback((id: number) => {
    let callback = callbacks.current.get(id);
    if (!callback) {
      callback = (element: HTMLElement | null) => {
        const old = watched.current.get(id);
        if (old) observer.current?.unobserve(old);
        if (element) {
          watched.current.set(id, element);
          observer.current?.observe(element);
        } else {
          watched.current.delete(id);
        }
      };
      callbacks.current.set(id, callback);
    }
    return callback;
  }, []);

  // Without an observer (an old web view) every card counts as near.
  const isNear = useCallback((id: number) => !supported || near.has(id), [supported, near]);
  return { isNear, watch };
}
