import type { ComponentPropsWithRef } from "react";

/**
 * The fields' skins: "desk" in the order desks and their dialogs, "panel" on
 * the white panels of the list screens, "form" in the administration forms.
 */
export type FieldSkin = "desk" | "panel" | "form";

const skins: Record<FieldSkin, string> = {
  desk: "border border-slate-200 bg-slate-50 text-slate-900 focus:border-indigo-400 dark:border-slate-600 dark:bg-slate-900 dark:text-white",
  panel: "border border-slate-200 bg-white text-slate-900 focus:border-indigo-400 dark:border-slate-600 dark:bg-slate-900 dark:text-white",
  form: "border border-slate-200 bg-slate-50 text-slate-900 transition-colors placeholder:text-slate-400 focus:border-indigo-500 focus:bg-white dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100 dark:focus:bg-slate-800",
};

/** The skins' own rounding, padding and text size, which a field with an icon inside or a round one replaces. */
const shapes: Record<FieldSkin, string> = {
  desk: "rounded-xl px-3 py-2 text-sm",
  panel: "rounded-xl px-3 py-2 text-sm",
  form: "rounded-xl px-3 py-2.5",
};

// The focus ring shows on both themes' backgrounds; a refused field (aria-invalid) has a rose border.
const common = "outline-none focus:ring-2 focus:ring-indigo-500/40 aria-invalid:border-rose-500 dark:aria-invalid:border-rose-400";

/** A field's look and shape; its width and place are the caller's. */
export function fieldLook(skin: FieldSkin = "desk", shape = shapes[skin]) {
  return `${shape} ${skins[skin]} ${common}`;
}

type Skinned<T> = T & { skin?: FieldSkin; shape?: string; className?: string };

/** A text field in one of the skins. */
export function Input({ skin, shape, className = "", ...rest }: Skinned<ComponentPropsWithRef<"input">>) {
  return <input className={`${className} ${fieldLook(skin, shape)}`} {...rest} />;
}

/** A choice list in one of the skins. */
export function Select({ skin, shape, className = "", ...rest }: Skinned<ComponentPropsWithRef<"select">>) {
  return <select className={`${className} ${fieldLook(skin, shape)}`} {...rest} />;
}

/** A text area in one of the skins. */
export function TextArea({ skin, shape, className = "", ...rest }: Skinned<ComponentPropsWithRef<"textarea">>) {
  return <textarea className={`${className} ${fieldLook(skin, shape)}`} {...rest} />;
}

interface FieldMessageProps {
  /** The field's aria-describedby names this id. */
  id: string;
  /** The refusal, or "" while there is none. */
  text: string;
  testId?: string;
  /** Lines kept for the refusal: 2 under a field too narrow for its longest refusal on one line. */
  lines?: 1 | 2;
}

/**
 * The line under a field that names its refusal. The line is kept while the
 * field is fine, so a refusal that appears moves none of the controls below
 * (the next click lands where the person aimed).
 */
export function FieldMessage({ id, text, testId, lines = 1 }: FieldMessageProps) {
  return (
    <div className={`mt-1 text-xs leading-4 ${lines === 2 ? "min-h-8" : "min-h-4"}`} data-field-line="">
      {text !== "" && (
        <p id={id} role="alert" className="font-medium text-rose-700 dark:text-rose-300" data-testid={testId}>
          {text}
        </p>
      )}
    </div>
  );
}
