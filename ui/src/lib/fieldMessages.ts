// The refusal a form's own check shows under a field: the web view's texts
// are English ("Fill out this field"), so each field is given the shop's
// Uzbek one just as the check refuses it, and loses it as soon as it is
// changed, so the next check is the browser's own again.

type Checked = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

/** The Uzbek text for what a field's check found, or "" when it found nothing. */
export function fieldMessage(field: Checked): string {
  const v = field.validity;
  if (v.valid || v.customError) return "";
  if (v.valueMissing) return field instanceof HTMLSelectElement ? "Iltimos, ro'yxatdan birini tanlang." : "Iltimos, ushbu maydonni to'ldiring.";
  if (v.badInput) return "Iltimos, son kiriting.";
  if (v.rangeUnderflow) return `Qiymat ${(field as HTMLInputElement).min} dan kam bo'lmasligi kerak.`;
  if (v.rangeOverflow) return `Qiymat ${(field as HTMLInputElement).max} dan oshmasligi kerak.`;
  if (v.stepMismatch) return "Iltimos, butun son kiriting.";
  return "Iltimos, to'g'ri qiymat kiriting.";
}

const isChecked = (target: EventTarget | null): target is Checked =>
  target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;

/** Gives every field of the document the Uzbek refusal; returns the function that takes it back. */
export function installFieldMessages(doc: Document): () => void {
  const onInvalid = (event: Event) => {
    if (!isChecked(event.target)) return;
    const text = fieldMessage(event.target);
    if (text) event.target.setCustomValidity(text);
  };
  const onChange = (event: Event) => {
    if (isChecked(event.target)) event.target.setCustomValidity("");
  };
  // A value set by a script fires no input event: before a form is sent
  // (a click, or Enter in one of its fields) its fields are checked afresh.
  const beforeSend = (event: Event) => {
    if (event instanceof KeyboardEvent && event.key !== "Enter") return;
    const form = event.target instanceof Element ? event.target.closest("form") : null;
    for (const field of form?.elements ?? []) if (isChecked(field)) field.setCustomValidity("");
  };
  const listeners: [string, (event: Event) => void][] = [
    ["invalid", onInvalid],
    ["input", onChange],
    ["change", onChange],
    ["click", beforeSend],
    ["keydown", beforeSend],
  ];
  for (const [name, listener] of listeners) doc.addEventListener(name, listener, true);
  return () => {
    for (const [name, listener] of listeners) doc.removeEventListener(name, listener, true);
  };
}
