import { Wallet, X } from "lucide-react";
import { useEffect, useState } from "react";
import { RpcClient } from "../lib/RpcClient";
import { soum } from "../lib/format";
import { DialogActions } from "./DialogActions";

export const PAYMENT_METHODS = ["Naqd", "Click", "Plastik", "Perechisleniya"] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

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
  const [type, setType] = useState<PaymentMethod>("Naqd");
  const [sending, setSending] = useState(false);

  useEffect(() => {
    if (!show) return;
    setAmount(initialAmount);
    setType("Naqd");
    setSending(false);
  }, [show, orderId, initialAmount]);

  if (!show) return null;
  const look = looks[variant];
  const value = Number(amount);
  const payable = amount.trim() !== "" && value > 0;

  const pay = async () => {
    if (!payable || sending) return;
    if (value > maxAmount) {
      onNotice(OVER_DEBT_MESSAGE);
      return;
    }
    setSending(true);
    try {
      await RpcClient("add_payment", { orderId, amount: value, paymentType: type });
    } catch (error) {
      setSending(false);
      onNotice(`Xato: ${String(error)}`);
      return;
    }
    setSending(false);
    onPaid({ orderId, amount: value, paymentType: type });
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-slate-900/60 p-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="debt-payment-title"
        className="w-full max-w-md rounded-2xl bg-white p-6 shadow-2xl dark:bg-slate-800"
      >
        <div className="mb-4 flex items-center justify-between">
          <h3 id="debt-payment-title" className="flex items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
            <Wallet className="h-5 w-5 text-indigo-600 dark:text-indigo-400" />
            {look.heading}
          </h3>
          <button
            type="button"
            onClick={onClose}
            aria-label="Yopish"
            className="rounded-lg p-1.5 text-slate-400 hover:bg-slate-100 hover:text-slate-600 dark:hover:bg-slate-700"
          >
            <X className="h-5 w-5" />
          </button>
        </div>
        <p className="mb-4 text-sm text-slate-600 dark:text-slate-300">
          {look.debtLine}
          <span data-testid="debt-amount" className="font-bold text-rose-600 dark:text-rose-400">
            {soum(maxAmount)}
          </span>
        </p>
        <label className="mb-3 block text-sm font-medium text-slate-700 dark:text-slate-200">
          To'lov summasi
          <input
            type="number"
            value={amount}
            placeholder={look.placeholder}
            onChange={(event) => setAmount(event.target.value)}
            className="mt-1 w-full rounded-xl border border-slate-200 bg-slate-50 px-3 py-2 outline-none focus:border-indigo-400 dark:border-slate-600 dark:bg-slate-900 dark:text-white"
          />
        </label>
        <label className="mb-6 block text-sm font-medium text-slate-700 dark:text-slate-200">
          To'lov turi
          <select
            value={type}
            onChange={(event) => setType(event.target.value as PaymentMethod)}
            className="mt-1 w-full rounded-xl border border-slate-200 bg-slate-50 px-3 py-2 outline-none focus:border-indigo-400 dark:border-slate-600 dark:bg-slate-900 dark:text-white"
          >
            {PAYMENT_METHODS.map((method) => (
              <option key={method} value={method}>
                {method}
              </option>
            ))}
          </select>
        </label>
        <DialogActions onCancel={onClose} onConfirm={() => void pay()} confirmLabel="To'lash" disabled={!payable || sending} />
      </div>
    </div>
  );
}
