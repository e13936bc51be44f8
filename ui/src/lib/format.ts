// How the pages write amounts: the web view's default digit grouping.

// The web view's default format, unless its locale groups no digits (a bare
// "C" environment gives 1000000): then the common comma grouping. One
// formatter made on first use: toLocaleString makes one per call, which a
// list of rows pays for many times over.
let formatter: Intl.NumberFormat | undefined;
function numberFormat(): Intl.NumberFormat {
  if (formatter === undefined) formatter = new Intl.NumberFormat(/\D/.test((1000).toLocaleString()) ? undefined : "en-US");
  return formatter;
}

/** A number in grouped digits; a missing or unreadable value reads as 0. */
export function grouped(value: number | null | undefined): string {
  const n = typeof value === "number" && Number.isFinite(value) ? value : 0;
  return numberFormat().format(n);
}

/** Grouped digits followed by " so'm". */
export function soum(value: number | null | undefined): string {
  return `${grouped(value)} so'm`;
}
