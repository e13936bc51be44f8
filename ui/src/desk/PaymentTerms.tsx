import type { OrderPaymentType } from "../lib/records";
import { AmountField } from "../components/AmountField";
import { TypedDateField } from "../components/TypedDateField";
import { OrderPaymentType as Terms } from "../lib/vocabulary";
import { Select, fieldLook } from "../components/Field";

export interface PaymentTermsValue {
  kind: OrderPaymentType;
  initialPayment: string;
  debtDeadline: string;
  /** Some parts of the debt deadline typed and not all: the order may not be saved. */
  debtDeadlineIncomplete?: boolean;
}

export const emptyTerms: PaymentTermsValue = { kind: Terms.cash, initialPayment: "", debtDeadline: "", debtDeadlineIncomplete: false };

export const DEBT_DEADLINE_INCOMPLETE = "To'lov muddati to'liq kiritilmagan: sanani to'liq yozing yoki maydonni tozalang.";

const label = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200";

/** Cash or credit; the credit fields keep their text when the kind goes back to cash. */
export function PaymentTerms({ value, onChange }: { value: PaymentTermsValue; onChange: (v: PaymentTermsValue) => void }) {
  const set = (patch: Partial<PaymentTermsValue>) => onChange({ ...value, ...patch });
  return (
    // Three fields in a row only where the card itself has the room (a container query).
    <fieldset className="@container rounded-xl border border-slate-200 p-3 dark:border-slate-700">
      <legend className="px-1 text-sm font-semibold text-slate-700 dark:text-slate-200">To'lov ma'lumotlari</legend>
      <div className="grid gap-3 @lg:grid-cols-3">
        <label className="block">
          <span className={label}>To'lov turi</span>
          <Select value={value.kind} onChange={(e) => set({ kind: e.target.value as OrderPaymentType })} className="w-full">
            <option value={Terms.cash}>Naqd / Karta</option>
            <option value={Terms.credit}>Nasiya (Qarz)</option>
          </Select>
        </label>
        {value.kind === Terms.credit && (
          <>
            <label className="block">
              <span className={label}>Boshlang'ich to'lov (ixtiyoriy)</span>
              <AmountField
                value={value.initialPayment}
                placeholder="0"
                suffix="so'm"
                onChange={(initialPayment) => set({ initialPayment })}
                inputClassName="w-full"
              />
            </label>
            <label className="block">
              <span className={label}>To'lov muddati (Qarz)</span>
              <TypedDateField
                value={value.debtDeadline}
                incomplete={value.debtDeadlineIncomplete ?? false}
                onChange={(debtDeadline, debtDeadlineIncomplete) => set({ debtDeadline, debtDeadlineIncomplete })}
                withTime={false}
                required
                ariaLabel="To'lov muddati (Qarz)"
                incompleteText={DEBT_DEADLINE_INCOMPLETE}
                inputClassName={`w-full ${fieldLook()}`}
              />
            </label>
          </>
        )}
      </div>
    </fieldset>
  );
}
