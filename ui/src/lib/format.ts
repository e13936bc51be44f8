// How the pages write amounts: the web view's default digit grouping.

/** A number in grouped digits; a missing or unreadable value reads as 0. */
export function grouped(value: number | null | undefined): string {
  const n = typeof value === "number" && Number.isFinite(value) ? value : 0;
  return n.toLocaleString();
}

/** Grouped digits followed by " so'm". */
export function soum(value: number | null | undefined): string {
  return `${grouped(value)} so'm`;
}
