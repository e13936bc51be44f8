// Which clicks on a button take a step. A screen often redraws under the
// pointer after a step (a card's next button, a row's delete button, a
// dialog's confirm), so the second click of a double click, or a click that
// only lands on a button because it appeared where the pointer already was,
// would run a step nobody chose.

/** GTK's default double-click time; a click this soon at the same spot is part of the last one. */
export const DOUBLE_CLICK_MS = 400;
/** How far the pointer may drift and still count as the same spot (GTK's double-click distance). */
export const SAME_SPOT_PX = 5;

export interface Spot {
  x: number;
  y: number;
  at: number;
}

export interface ClickFacts {
  now: number;
  /** The event's click count: 0 from the keyboard, 1 a single click, 2 the second of a double click. */
  detail: number;
  /** Where a pointer click landed; null for a click from the keyboard or a script. */
  spot: { x: number; y: number } | null;
  /** The button's own step is still running. */
  pending: boolean;
  /** When the button appeared, and where the pointer was then. */
  appeared: Spot | null;
}

function near(a: { x: number; y: number }, b: { x: number; y: number }) {
  return Math.abs(a.x - b.x) <= SAME_SPOT_PX && Math.abs(a.y - b.y) <= SAME_SPOT_PX;
}

/** Whether the click runs the button's step. */
export function takesStep(facts: ClickFacts): boolean {
  const { now, detail, spot, pending, appeared } = facts;
  if (pending) return false;
  if (detail > 1) return false;
  if (spot === null) return true;
  if (appeared && now - appeared.at < DOUBLE_CLICK_MS && near(spot, appeared)) return false;
  return true;
}

// The pointer's last place on the page, read when a button appears.
let pointer: { x: number; y: number } | null = null;
let watching = false;

function watchPointer() {
  if (watching || typeof document === "undefined") return;
  watching = true;
  const keep = (event: MouseEvent) => {
    pointer = { x: event.clientX, y: event.clientY };
  };
  document.addEventListener("mousemove", keep, { capture: true, passive: true });
  document.addEventListener("mousedown", keep, { capture: true, passive: true });
  // Whether the keyboard is what moves the focus: the focus ring reads it. The
  // web view's own :focus-visible is not enough: focus a dialog moves by script
  // on Tab (its focus trap) after a click that opened it does not match it.
  const root = document.documentElement;
  // Written only when it changes: each write restyles the whole page.
  document.addEventListener(
    "keydown",
    (event) => {
      if (event.key === "Tab" && !("keys" in root.dataset)) root.dataset.keys = "";
    },
    { capture: true, passive: true },
  );
  document.addEventListener(
    "mousedown",
    () => {
      if ("keys" in root.dataset) delete root.dataset.keys;
    },
    { capture: true, passive: true },
  );
}

/** Where the pointer is now, stamped with the time: a button calls it as it appears. */
export function pointerNow(now: number): Spot | null {
  watchPointer();
  return pointer ? { ...pointer, at: now } : null;
}
