export const SENT_TO_DESIGNER = "Dizaynerga yuborildi";
export const IN_DESIGN = "Dizayn jarayonida";
export const RETURNED_FOR_REWORK = "Qayta ishlashga qaytarildi";
export const AWAITING_APPROVAL = "Tasdiqlash kutilmoqda";

/** The statuses in which an order is still the designer's work. */
export const DESIGN_STATUSES: readonly string[] = [SENT_TO_DESIGNER, IN_DESIGN, RETURNED_FOR_REWORK];

export type CardTab = "faol" | "arxiv" | "barchasi";

export function inTab(status: string, tab: CardTab): boolean {
  if (tab === "barchasi") return true;
  return DESIGN_STATUSES.includes(status) === (tab === "faol");
}

