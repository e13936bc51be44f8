// Typing into a TypedDateField as a web view delivers it: each digit a
// beforeinput to the part that has the focus, which moves on by itself.

import { act, fireEvent } from "@testing-library/react";

/** The field's parts (day, month, year, hour, minute) under `root`. */
export function dateParts(root: ParentNode = document): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>('[role="spinbutton"]'));
}

/** The group of the date field named `label` (its aria-label), or the only one. */
export function dateGroup(label?: string): HTMLElement {
  const groups = Array.from(document.querySelectorAll<HTMLElement>('[role="group"]')).filter((g) => dateParts(g).length > 0);
  const group = label === undefined ? groups[0] : groups.find((g) => g.getAttribute("aria-label") === label);
  if (!group) throw new Error(`no date field ${label ?? ""}`);
  return group;
}

/** Digits typed one by one into whatever part has the focus. */
export function typeDigits(digits: string) {
  for (const data of digits) {
    act(() => {
      document.activeElement!.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertText", data, bubbles: true, cancelable: true }));
    });
  }
}

/** Focus on the group's first part, then the digits. */
export function typeDate(group: HTMLElement, digits: string) {
  act(() => dateParts(group)[0].focus());
  typeDigits(digits);
}

/** Focus leaves the field. */
export function leaveField() {
  act(() => (document.activeElement as HTMLElement | null)?.blur());
}

/** Backspace on the `index`th part until it is empty. */
export function clearPart(index: number, root: ParentNode = document) {
  const part = () => dateParts(root)[index];
  act(() => part().focus());
  for (let i = 0; i < 5 && !part().hasAttribute("data-placeholder"); i++) fireEvent.keyDown(part(), { key: "Backspace" });
  if (!part().hasAttribute("data-placeholder")) throw new Error(`part ${index} did not empty`);
}
