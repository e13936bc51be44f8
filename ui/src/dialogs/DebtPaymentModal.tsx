import { Wallet } from "lucide-react";
import { useState } from "react";
import { AmountField } from "../components/AmountField";
import { useSingleFlight } from "../components/useSingleFlight";
import { amountValue } from "../lib/amount";
import { RpcClient } from "../lib/RpcClient";
import { soum } from "../lib/format";
import { DialogActions } from "./DialogActions";
import { DialogFrame } from "./DialogFrame";

import { DEFAULT_PAYMENT_METHOD, PAYMENT_METHODS, type PaymentMethod } from "../lib/vocabulary";
import { Select } from "../components/Field";

export { PAYMENT_METHODS, type PaymentMethod } from "../lib/vocabulary";

/** "desk": the corporate and dealer desks; "debts": the debts screen. */
export type DebtPaymentVariant = "desk" | "debts";

const looks: Record<DebtPaymentVariant, { heading: string; debtLine: string; placeholder?: string }> = {
  desk: { heading: "To'lov qabul qilish", debtLine: "Qolgan qarz: ", placeholder: "Summani kiriting..." },
  debts: { heading: "Qarzni so'ndirish", debtLine: "Umumiy qarz: " },
};

export const OVER_DEBT_MESSAGE = "To'lov summasi qarzdorlikdan oshib ketmasligi kerak!";

interface DebtPaymentModalProps {
  show: boolean;
  variant: DebtPaymentVariant;
  orderId: number;
  /** The remaining debt; a negative value (a credit) refuses every positive amount. */
  maxAmount: number;
  /** The amount the field starts with: "" at the desks, the debt's amount as text on the debts screen. */
  initialAmount?: string;
  onClose: () => void;
  /** The screen's after-payment step (receipt print and reload, or its toast and reload); then the screen hides the dialog. */
  onPaid: (payment: { orderId: number; amount: number; paymentType: PaymentMethod }) => void;
  /** Shows a text in the screen's ResultToast. */
  onNotice: (message: string) => void;
}

/** Takes a payment against an order's remaining debt. Amount and type start afresh at each opening. */
export function DebtPaymentModal(props: DebtPaymentModalProps) {
  const { show, variant, orderId, maxAmount, initialAmount = "", onClose, onPaid, onNotice } = props;
  const [amount, setAmount] = useState(initialAmount);
  const [type, setType] = useState<PaymentMethod>(DEFAULT_PAYMENT_METHOD);
  const flight = useSingleFlight();

  // Each opening (for an order and its amount) starts from the given amount and the default type, set while drawing.
  const opening = show ? `${orderId} ${initialAmount}` : null;
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  if (opening !== openedFor) {
    setOpenedFor(opening);
    if (opening !== null) {
      setAmount(initialAmount);
      setType(DEFAULT_PAYMENT_METHOD);
    }
  }

  if (!show) return null;
  const look = looks[variant];
  // Whole so'm as the person sees them; a refused text is named under the field.
  const value = amountValue(amount);
  const payable = value !== null && value > 0;

  const pay = () =>
    flight.run(async () => {
      if (value === null || !payable) return;
      if (value > maxAmount) {
        onNotice(OVER_DEBT_MESSAGE);
        return;
      }
      try {
        await RpcClient("add_payment", { orderId, amount: value, paymentType: type });
      } catch (error) {
        onNotice(`Xato: ${String(error)}`);
        return;
      }
      onPaid({ orderId, amount: value, paymentType: type });
    });

  return (
    <DialogFrame titleId="debt-payment-title" title={look.heading} icon={<Wallet className="h-5 w-5" />} onClose={onClose}>
      <p className="mb-4 text-sm text-slate-600 dark:text-slate-300">
        {look.debtLine}
        <span data-testid="debt-amount" className="font-bold text-rose-600 dark:text-rose-400">
          {soum(maxAmount)}
        </span>
      </p>
      <label className="mb-3 block text-sm font-medium text-slate-700 dark:text-slate-200">
        To'lov summasi
        <AmountField
          value={amount}
          placeholder={look.placeholder}
          onChange={setAmount}
          onEnter={() => void pay()}
          className="mt-1"
          inputClassName="w-full"
        />
      </label>
      <label className="mb-6 block text-sm font-medium text-slate-700 dark:text-slate-200">
        To'lov turi
        <Select
          value={type}
          onChange={(event) => setType(event.target.value as PaymentMethod)}
          className="mt-1 w-full"
        >
          {PAYMENT_METHODS.map((method) => (
            <option key={method} value={method}>
              {method}
            </option>
          ))}
        </Select>
      </label>
      <DialogActions onCancel={onClose} onConfirm={() => void pay()} confirmLabel="To'lash" disabled={!payable || flight.busy} />
    </DialogFrame>
  );
}
