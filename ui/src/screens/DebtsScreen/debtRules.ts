import type { Debt } from "../../lib/records";
import { DebtStatus } from "../../lib/vocabulary";

export type DebtFilter = "barcha" | "faol" | "muddati_otgan" | "yopilgan";

const DAY_MS = 86_400_000;

/** Overdue: a deadline that lies before now (a date-only text is midnight UTC of that day). */
export function isOverdue(debt: Pick<Debt, "deadline">, now: number): boolean {
  return debt.deadline != null && debt.deadline !== "" && new Date(debt.deadline).getTime() < now;
}

export function matchesFilter(debt: Debt, filter: DebtFilter, now: number): boolean {
  switch (filter) {
    case "barcha":
      return true;
    case "faol":
      return debt.status === DebtStatus.open && !isOverdue(debt, now);
    case "muddati_otgan":
      return debt.status === DebtStatus.open && isOverdue(debt, now);
    case "yopilgan":
      return debt.status === DebtStatus.closed;
  }
}

export function matchesSearch(debt: Debt, search: string): boolean {
  return (debt.customer_name ?? "").toLowerCase().includes(search.toLowerCase()) || String(debt.order_id).includes(search);
}

export type Badge = { look: "closed" | "overdue" | "near" | "active"; text: string };

/** The state badge; the ceiling keeps the first day after the deadline at "0 kun". */
export function badgeFor(debt: Pick<Debt, "status" | "deadline">, now: number): Badge {
  if (debt.status === DebtStatus.closed) return { look: "closed", text: "Yopilgan" };
  if (debt.deadline) {
    const days = Math.ceil((new Date(debt.deadline).getTime() - now) / DAY_MS);
    if (days < 0) return { look: "overdue", text: "Muddati o'tgan" };
    if (days <= 3) return { look: "near", text: `Yaqinlashgan (${days} kun)` };
  }
  return { look: "active", text: "Faol" };
}
