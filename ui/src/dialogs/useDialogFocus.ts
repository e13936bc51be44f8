import { useEffect, useLayoutEffect, useRef, type KeyboardEvent } from "react";

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => el.getClientRects().length > 0);
}

/** Enter in these keeps its own meaning (a new line, pressing the focused button, opening the list). */
function keepsEnter(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.matches("textarea, button, select, a[href], [role='combobox'][aria-expanded='true']");
}

/** Where focus goes in a dialog that takes it: the first field, else the primary button, else the first control. */
function focusInto(root: HTMLElement) {
  const field = root.querySelector<HTMLElement>("[autofocus], input:not([disabled]):not([type='hidden']), textarea:not([disabled]), select:not([disabled])");
  const target = field ?? root.querySelector<HTMLElement>("[data-primary]:not([disabled])") ?? focusables(root)[0] ?? root;
  target.focus({ preventScroll: true });
}

/** Whether focus can be put back on `el`: still in the page and not disabled. */
function canTakeFocus(el: HTMLElement | null): el is HTMLElement {
  return el !== null && el.isConnected && !el.matches(":disabled") && !el.closest("[inert]");
}

/** Whether the keyboard has nowhere to go: focus on the body, or on nothing. */
function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

/** The parts of a key event the dialog reads, from React's event or the document's. */
interface DialogKey {
  key: string;
  shiftKey: boolean;
  target: EventTarget | null;
  isComposing: boolean;
  preventDefault(): void;
  stopPropagation(): void;
}

interface OpenDialog {
  root: () => HTMLElement | null;
  keyDown: (event: DialogKey) => void;
}

/** The open dialogs, the one on top last. */
const stack: OpenDialog[] = [];

// Keys that reach the document with the focus lost (a focused button that
// became disabled while its action ran, a closed card's opener gone) belong
// to the dialog on top: Esc still closes it and Tab goes back into it.
function onDocumentKeyDown(event: globalThis.KeyboardEvent) {
  const top = stack[stack.length - 1];
  if (!top || event.defaultPrevented || !focusLost()) return;
  top.keyDown(event);
}

/**
 * The keyboard of every dialog: focus moves into it on opening (the first
 * field, else the primary button) and Tab keeps it inside; Esc closes it;
 * Enter in a field runs the button marked data-primary; on closing, focus goes
 * back to what had it before, usually the button that opened the dialog, or,
 * when that cannot take it, into the dialog still open below. A dialog opened
 * meanwhile keeps the focus it took. Without `onClose` Esc presses the button
 * marked data-cancel.
 */
export function useDialogFocus<T extends HTMLElement>(onClose?: () => void) {
  const ref = useRef<T>(null);
  const close = useRef(onClose);
  useLayoutEffect(() => {
    close.current = onClose;
  });

  const handle = (event: DialogKey) => {
    const root = ref.current;
    if (!root || event.isComposing) return;
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (close.current) close.current();
      else root.querySelector<HTMLElement>("[data-cancel]")?.click();
    } else if (event.key === "Enter" && !event.shiftKey && !keepsEnter(event.target) && root.contains(event.target as Node)) {
      const primary = root.querySelector<HTMLButtonElement>("[data-primary]");
      if (!primary) return;
      event.preventDefault();
      event.stopPropagation();
      if (!primary.disabled) primary.click();
    } else if (event.key === "Tab") {
      if (!root.contains(document.activeElement)) {
        event.preventDefault();
        focusInto(root);
        return;
      }
      const items = focusables(root);
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (event.shiftKey && active === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    }
  };
  const handleRef = useRef(handle);
  useLayoutEffect(() => {
    handleRef.current = handle;
  });

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
    const root = ref.current;
    if (root && !root.contains(document.activeElement)) focusInto(root);
    const entry: OpenDialog = {
      root: () => ref.current,
      keyDown: (event) => handleRef.current(event),
    };
    stack.push(entry);
    if (stack.length === 1) document.addEventListener("keydown", onDocumentKeyDown);
    return () => {
      stack.splice(stack.indexOf(entry), 1);
      if (stack.length === 0) document.removeEventListener("keydown", onDocumentKeyDown);
      // Another dialog that took the focus meanwhile keeps it.
      if (!focusLost() && !root?.contains(document.activeElement)) return;
      if (canTakeFocus(opener)) {
        opener.focus({ preventScroll: true });
        return;
      }
      const below = stack[stack.length - 1]?.root();
      if (below) focusInto(below);
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent<T>) => handle({ key: event.key, shiftKey: event.shiftKey, target: event.target, isComposing: event.nativeEvent.isComposing, preventDefault: () => event.preventDefault(), stopPropagation: () => event.stopPropagation() });

  return { ref, onKeyDown, tabIndex: -1 };
}
