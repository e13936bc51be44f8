// Class lists of the labels and panels that the calculator and the administration screens share.

export const labelClass = "mb-1.5 block text-sm font-medium text-slate-700 dark:text-slate-300";
export const panelClass =
  "rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-800 dark:bg-slate-900";
