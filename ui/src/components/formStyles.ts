// Class lists of the form fields and panels that the calculator and the administration screens share.

/** A field's refused state, read from its aria-invalid (set by the field that knows the text is refused). */
export const invalidField = "aria-invalid:border-rose-500 dark:aria-invalid:border-rose-400";

/** The desks' and dialogs' field look, without its width. */
export const deskFieldLook = `rounded-xl border border-slate-200 bg-slate-50 px-3 py-2 text-sm text-slate-900 outline-none focus:border-indigo-400 dark:border-slate-600 dark:bg-slate-900 dark:text-white ${invalidField}`;

export const inputClass = `w-full rounded-xl border border-slate-200 bg-slate-50 px-3 py-2.5 text-slate-900 outline-none transition-colors placeholder:text-slate-400 focus:border-indigo-500 focus:bg-white focus:ring-2 focus:ring-indigo-500/20 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-100 ${invalidField}`;
export const labelClass = "mb-1.5 block text-sm font-medium text-slate-700 dark:text-slate-300";
export const panelClass =
  "rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-800 dark:bg-slate-900";
