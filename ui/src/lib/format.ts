// How the pages write amounts: the web view's default digit grouping.

// The web view's default format, unless its locale groups no digits (a bare
// "C" environment gives 1000000): then the common comma grouping.
let locale: string | undefined;
function numberLocale(): string | undefined {
  if (locale === undefined) locale = /\D/.test((1000).toLocaleString()) ? "" : "en-US";
  return locale === "" ? undefined : locale;
}

/** A number in grouped digits; a missing or unreadable value reads as 0. */
export function grouped(value: number | null | undefined): string {
  const n = typeof value === "number" && Number.isFinite(value) ? value : 0;
  return n.toLocaleString(numberLocale());
}

/** Grouped digits followed by " so'm". */
export function soum(value: number | null | undefined): string {
  return `${grouped(value)} so'm`;
}
