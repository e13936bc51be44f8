// The administrator's approval of a corporate order that awaits payment:
// its whole remaining debt recorded as one bank transfer.

import type { CommandArgs } from "../../lib/commands";
import type { OrderSummary } from "../../lib/records";
import { isAdmin, OrderStatus, TRANSFER_PAYMENT_METHOD } from "../../lib/vocabulary";

export const APPROVAL_QUESTION = "Ushbu yuridik buyurtmani tasdiqlab, ishga tushirmoqchimisiz?";

/** Only the administrator, and only for an order awaiting payment. */
export function canApprove(status: string, role: string): boolean {
  return status === OrderStatus.awaitingPayment && isAdmin(role);
}

/** The process_corporate_payment arguments: the row's whole debt (0 when missing) as "Perechisleniya". */
export function approvalArguments(row: OrderSummary): CommandArgs<"process_corporate_payment"> {
  return { orderId: row.id, amount: row.debt_amount ?? 0, paymentType: TRANSFER_PAYMENT_METHOD };
}
