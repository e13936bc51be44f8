import { Wallet } from "lucide-react";
import { AmountField } from "../components/AmountField";
import { useSingleFlight } from "../components/useSingleFlight";
import { OVER_DEBT_MESSAGE, PAYMENT_METHODS } from "../dialogs/DebtPaymentModal";
import { readAmount } from "../lib/amount";
import { RpcClient } from "../lib/RpcClient";
import { Button } from "../components/Button";
import { Input, Select } from "../components/Field";

export interface PanelValue {
  orderNumber: string;
  amount: string;
  /** One of the select's options: what it shows is what is sent. */
  type: string;
}

export const initialPanel: PanelValue = { orderNumber: "", amount: "", type: PAYMENT_METHODS[0] };

/** The order number: every character but the digits 0-9 dropped ("#45" is 45); null when no digit is left. */
export function digitsOnly(text: string): number | null {
  const digits = text.replace(/[^0-9]/g, "");
  return digits === "" ? null : Number.parseInt(digits, 10);
}

interface PaymentPanelProps {
  value: PanelValue;
  onChange: (value: PanelValue) => void;
  /** Runs after add_payment succeeded, with the order and the amount paid. */
  onPaid: (orderId: number, amount: number) => void;
  /** Where a refusal is shown: the desk's result card, as an error. */
  showError: (message: string) => void;
}

/** Takes a payment for any order by its number. */
export function PaymentPanel({ value, onChange, onPaid, showError }: PaymentPanelProps) {
  const flight = useSingleFlight();
  const set = (patch: Partial<PanelValue>) => onChange({ ...value, ...patch });

  const pay = () =>
    flight.run(async () => {
      if (value.orderNumber === "" || value.amount === "") return;
      const orderId = digitsOnly(value.orderNumber);
      const amount = readAmount(value.amount);
      // A refused amount is named under its field; nothing goes out.
      if (amount.kind === "refused") return;
      if (orderId === null || amount.kind !== "number") {
        showError("Iltimos to'g'ri raqam kiriting!");
        return;
      }
      try {
        // The service takes any amount; the row dialogs refuse one above the
        // debt, so the panel does too, against the order as stored now.
        const order = await RpcClient("get_order_by_id", { orderId });
        if (amount.value > (order.debt_amount ?? 0)) {
          showError(OVER_DEBT_MESSAGE);
          return;
        }
        await RpcClient("add_payment", { orderId, amount: amount.value, paymentType: value.type });
      } catch (error) {
        window.alert(`Xatolik: ${String(error)}`);
        return;
      }
      window.alert("To'lov muvaffaqiyatli qabul qilindi!");
      onPaid(orderId, amount.value);
    });

  const label = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200";
  return (
    <aside className="h-fit rounded-2xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-800 dark:bg-slate-900" data-testid="payment-panel">
      <h2 className="mb-4 flex items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
        <Wallet className="h-5 w-5 text-emerald-700 dark:text-emerald-400" />
        To'lov qabul qilish
      </h2>
      <div className="space-y-3">
        <label className="block">
          <span className={label}>Buyurtma ID</span>
          <Input type="text" value={value.orderNumber} placeholder="Masalan: 1024" onChange={(e) => set({ orderNumber: e.target.value })} className="w-full" />
        </label>
        <label className="block">
          <span className={label}>Summa</span>
          <AmountField value={value.amount} placeholder="0" suffix="so'm" onChange={(amount) => set({ amount })} onEnter={() => void pay()} inputClassName="w-full" messageLines={2} />
        </label>
        <label className="block">
          <span className={label}>To'lov turi</span>
          <Select value={value.type} onChange={(e) => set({ type: e.target.value })} className="w-full">
            {PAYMENT_METHODS.map((m) => (
              <option key={m} value={m}>
                {m}
              </option>
            ))}
          </Select>
        </label>
        <Button
          variant="success"
          type="button"
          onClick={() => void pay()}
          disabled={flight.busy}
          className="w-full rounded-xl py-2.5 font-semibold disabled:cursor-not-allowed disabled:opacity-50"
        >
          To'lovni tasdiqlash
        </Button>
      </div>
    </aside>
  );
}
