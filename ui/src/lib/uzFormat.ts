// The "uz-UZ" forms the list screens write, each through one formatter made
// once: making a formatter per row costs far more than formatting with it.

const dateTime = new Intl.DateTimeFormat("uz-UZ", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
});
const dateOnly = new Intl.DateTimeFormat("uz-UZ", { year: "numeric", month: "numeric", day: "numeric" });
const number = new Intl.NumberFormat("uz-UZ");

/** As the web view's toLocaleString("uz-UZ") writes a date: the default date and time. */
export function uzDateTime(date: Date): string {
  return Number.isNaN(date.getTime()) ? "Invalid Date" : dateTime.format(date);
}

/** As toLocaleDateString("uz-UZ") writes it. */
export function uzDate(date: Date): string {
  return Number.isNaN(date.getTime()) ? "Invalid Date" : dateOnly.format(date);
}

/** As the web view's toLocaleString("uz-UZ") writes a number. */
export function uzNumber(value: number): string {
  return number.format(value);
}
