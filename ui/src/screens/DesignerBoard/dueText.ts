import { parseTimestamp } from "../../lib/dates";

const DAY_MS = 24 * 60 * 60 * 1000;

// One formatter for every tile: making one per call is what a big board would pay for.
const dueFormat = new Intl.DateTimeFormat("uz-UZ", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

function show(date: Date): string {
  return dueFormat.format(date);
}

/**
 * When an order is due: its deadline as typed (shown unchanged when it is not
 * a date), else a day after it was created.
 */
export function dueText(deadline: string | null | undefined, createdAt: string | null | undefined): string {
  if (deadline != null && deadline.trim() !== "") {
    const date = new Date(deadline);
    return Number.isNaN(date.getTime()) ? deadline : show(date);
  }
  if (createdAt != null) {
    return `${show(new Date(parseTimestamp(createdAt).getTime() + DAY_MS))} gacha`;
  }
  return "Muddat yo'q";
}
