import { History, Save, Wallet } from "lucide-react";
import { DialogFrame } from "../../dialogs/DialogFrame";
import { useListWindow } from "../../components/useListWindow";
import type { EmployeePayment } from "../../lib/adminRecords";
import { grouped } from "../../lib/format";
import { parseTimestamp } from "../../lib/dates";
import { uzDateTimeToMinute } from "../../lib/uzFormat";
import { labelClass } from "../../components/formStyles";
import { AmountField } from "../../components/AmountField";
import { amountValue } from "../../lib/amount";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

const titleId = "staff-dialog-title";
const panel = "flex max-h-[90vh] flex-col max-w-md";

const primaryShape =
  "flex w-full items-center justify-center gap-2 rounded-xl py-2.5 font-semibold disabled:cursor-not-allowed disabled:opacity-50";

interface SalaryDialogProps {
  value: string;
  onChange: (value: string) => void;
  onSave: () => void;
  onClose: () => void;
}

export function SalaryDialog({ value, onChange, onSave, onClose }: SalaryDialogProps) {
  return (
    <DialogFrame titleId={titleId} panelClassName={panel} title="Oylikni o'zgartirish" icon={<Wallet className="h-5 w-5" />} onClose={onClose}>
      <label className="mb-5 block">
        <span className={labelClass}>Yangi oylik summasi (so'm)</span>
        <AmountField skin="form" inputClassName="w-full" value={value} onChange={onChange} />
      </label>
      <Button type="button" className={primaryShape} onClick={onSave} primary>
        <Save className="h-4 w-4" /> Saqlash
      </Button>
    </DialogFrame>
  );
}

export const PAYMENT_TYPES = ["Bo'nak", "Oylik", "Qarz", "Mukofot"] as const;

interface PaymentDialogProps {
  username: string;
  paymentType: string;
  amount: string;
  note: string;
  sending: boolean;
  onPaymentType: (value: string) => void;
  onAmount: (value: string) => void;
  onNote: (value: string) => void;
  onSend: () => void;
  onClose: () => void;
}

/** True when the typed sum may be sent: it reads as whole so'm and is not 0. */
export function payableAmount(amount: string): boolean {
  const value = amountValue(amount);
  return value !== null && value !== 0;
}

export function PaymentDialog(props: PaymentDialogProps) {
  const { username, paymentType, amount, note, sending } = props;
  return (
    <DialogFrame titleId={titleId} panelClassName={panel} title={`${username} ga to'lov qilish`} icon={<Wallet className="h-5 w-5" />} onClose={props.onClose}>
      <div className="space-y-4">
        <label className="block">
          <span className={labelClass}>To'lov turi</span>
          <Select skin="form" className="w-full" value={paymentType} onChange={(e) => props.onPaymentType(e.target.value)}>
            {PAYMENT_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </Select>
        </label>
        <label className="block">
          <span className={labelClass}>Summa</span>
          <AmountField skin="form" inputClassName="w-full" placeholder="0" value={amount} onChange={props.onAmount} />
        </label>
        <label className="block">
          <span className={labelClass}>Izoh (ixtiyoriy)</span>
          <Input skin="form" className="w-full" placeholder="Nima uchun..." value={note} onChange={(e) => props.onNote(e.target.value)} />
        </label>
        {/* Held while the payment is on its way: a second click would pay twice. */}
        <Button type="button" className={primaryShape} disabled={!payableAmount(amount) || sending} onClick={props.onSend} primary>
          <Wallet className="h-4 w-4" /> To'lovni tasdiqlash
        </Button>
      </div>
    </DialogFrame>
  );
}

const badgeLooks: Record<string, string> = {
  "Bo'nak": "bg-amber-100 text-amber-700 dark:bg-amber-500/15 dark:text-amber-300",
  Qarz: "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300",
  Mukofot: "bg-blue-100 text-blue-700 dark:bg-blue-500/15 dark:text-blue-300",
};
const otherBadge = "bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300";

export function badgeLook(paymentType: string): string {
  return badgeLooks[paymentType] ?? otherBadge;
}

/** A payment's time: the "uz-UZ" date and time to the minute. */
export function paymentTime(createdAt: string): string {
  const date = parseTimestamp(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : uzDateTimeToMinute(date);
}

// The history scrolls in a box of this height; a long one draws only the rows in view.
const HISTORY_VIEW_HEIGHT = 480;

interface HistoryDialogProps {
  username: string;
  payments: EmployeePayment[];
  onClose: () => void;
}

export function HistoryDialog({ username, payments, onClose }: HistoryDialogProps) {
  const { box, first, last, padTop, padBottom, measure } = useListWindow<HTMLDivElement>({ count: payments.length, estimate: 72, viewHeight: HISTORY_VIEW_HEIGHT });
  const shown = payments.slice(first, last);
  return (
    <DialogFrame
      titleId={titleId}
      panelClassName="flex max-h-[90vh] flex-col max-w-lg"
      title={`${username} to'lovlar tarixi`}
      icon={<History className="h-5 w-5" />}
      onClose={onClose}
    >
      {payments.length === 0 ? (
        <p className="py-8 text-center text-slate-500 dark:text-slate-400">Hali hech qanday to'lov qilinmagan.</p>
      ) : (
        <div
          ref={box}
          data-testid="payment-history"
          className="min-h-0 overflow-y-auto pr-1"
          style={{ maxHeight: HISTORY_VIEW_HEIGHT }}
        >
          {padTop > 0 && <div aria-hidden="true" style={{ height: padTop }} />}
          {shown.map((p, i) => (
            <div key={p.id} ref={measure} data-index={first + i} className="pb-2">
              <div
                data-testid="payment-row"
                className="flex items-center justify-between gap-3 rounded-xl border border-slate-200 p-3 dark:border-slate-700"
              >
                <div className="min-w-0">
                  <div className="flex items-center gap-2">
                    <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${badgeLook(p.payment_type)}`}>
                      {p.payment_type}
                    </span>
                    <span className="text-xs text-slate-500 dark:text-slate-400">{paymentTime(p.created_at)}</span>
                  </div>
                  {p.description && (
                    <p className="mt-1 line-clamp-3 text-sm text-slate-600 [overflow-wrap:anywhere] dark:text-slate-300" title={p.description}>
                      {p.description}
                    </p>
                  )}
                </div>
                <span className="shrink-0 font-bold text-slate-900 dark:text-white">{`${grouped(p.amount)} so'm`}</span>
              </div>
            </div>
          ))}
          {padBottom > 0 && <div aria-hidden="true" style={{ height: padBottom }} />}
        </div>
      )}
    </DialogFrame>
  );
}
