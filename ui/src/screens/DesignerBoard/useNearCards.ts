import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

// How far beyond the visible part of the board a card still counts as near.
const MARGIN_PX = 600;
// A card's head and tabs, above its list.
export const HEAD_PX = 104;

/**
 * How much of a card the board draws: nothing but its box when far from the
 * view, its head with its list's room kept when near but its list out of
 * view, everything when its list is in or near the view.
 */
export type Reach = "far" | "head" | "near";

/**
 * Which cards of the board are in or near the view. A board of dozens of cards
 * draws the tiles of those a person can see and the others as they scroll
 * near. Cards that appear are judged from their place before the first paint:
 * the first frame draws the tiles of the lists in view, the heads of the
 * other cards near it, and the observer that then follows the scrolling for
 * all of them brings the near lists' tiles a frame later.
 */
export function useNearCards() {
  const supported = typeof IntersectionObserver !== "undefined";
  const [reach, setReach] = useState<ReadonlyMap<number, Reach>>(new Map());
  const observer = useRef<IntersectionObserver | null>(null);
  const watched = useRef(new Map<number, HTMLElement>());
  const unjudged = useRef(new Set<number>());

  const update = useCallback((changes: [number, Reach][]) => {
    setReach((current) => {
      if (changes.every(([id, r]) => (current.get(id) ?? "far") === r)) return current;
      const next = new Map(current);
      for (const [id, r] of changes) next.set(id, r);
      return next;
    });
  }, []);

  useEffect(() => {
    if (!supported) return;
    const io = new IntersectionObserver(
      (entries) =>
        update(entries.map((entry) => [Number((entry.target as HTMLElement).dataset.designerId), entry.isIntersecting ? "near" : "far"])),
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
    const changes: [number, Reach][] = [];
    for (const id of unjudged.current) {
      const element = watched.current.get(id);
      if (!element) continue;
      const box = element.getBoundingClientRect();
      const near = box.bottom >= -MARGIN_PX && box.top <= window.innerHeight + MARGIN_PX;
      const listInView = box.bottom >= 0 && box.top + HEAD_PX <= window.innerHeight;
      changes.push([id, listInView ? "near" : near ? "head" : "far"]);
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
  const reachOf = useCallback((id: number): Reach => (supported ? (reach.get(id) ?? "far") : "near"), [supported, reach]);
  return { reachOf, watch };
}
