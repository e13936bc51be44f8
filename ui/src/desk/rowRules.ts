// Which row actions an active order offers, by its status and the user's role.

import { isAdmin, OrderStatus } from "../lib/vocabulary";

const COMPLETABLE: readonly string[] = [OrderStatus.inPrint, OrderStatus.sentToPrint, OrderStatus.sentToPrintUpper];

/** "Yangi" for everyone; "Tasdiqlash kutilmoqda" for the administrator only. */
export function canSendToPrint(status: string, role: string): boolean {
  return status === OrderStatus.new || (status === OrderStatus.awaitingApproval && isAdmin(role));
}

export function canComplete(status: string): boolean {
  return COMPLETABLE.includes(status);
}

export function canDelete(role: string): boolean {
  return isAdmin(role);
}
