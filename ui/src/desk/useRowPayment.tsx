import { useState } from "react";
import { DebtPaymentModal } from "../dialogs/DebtPaymentModal";
import type { OrderSummary } from "../lib/records";

interface RowPaymentOptions {
  /** The desk's receipt print for a paid row (useDeskPrint). */
  printReceipt: (orderId: number, amount: number) => void;
  reloadActive: () => Promise<void>;
  /** Where a refusal or failure is shown: the desk's result card, as an error. */
  showError: (message: string) => void;
}

/** The debt of a row, 0 when missing. */
export const rowDebt = (row: OrderSummary) => row.debt_amount ?? 0;

/**
 * "To'lov" on a row of the corporate and dealer desks: the payment dialog for
 * the row's remaining debt, then the receipt print, the dialog hidden and the
 * list reloaded. No success message.
 */
export function useRowPayment({ printReceipt, reloadActive, showError }: RowPaymentOptions) {
  const [target, setTarget] = useState<{ orderId: number; maxAmount: number } | null>(null);

  const paid = ({ orderId, amount }: { orderId: number; amount: number }) => {
    printReceipt(orderId, amount);
    setTarget(null);
    void reloadActive();
  };

  const dialog = (
    <DebtPaymentModal
      show={target !== null}
      variant="desk"
      orderId={target?.orderId ?? 0}
      maxAmount={target?.maxAmount ?? 0}
      onClose={() => setTarget(null)}
      onPaid={paid}
      onNotice={showError}
    />
  );

  return { open: (row: OrderSummary) => setTarget({ orderId: row.id, maxAmount: rowDebt(row) }), dialog };
}
