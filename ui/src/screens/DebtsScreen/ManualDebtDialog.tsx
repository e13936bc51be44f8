import { AmountField } from "../../components/AmountField";
import { amountValue } from "../../lib/amount";
import type { Customer } from "../../lib/records";
import { DialogFrame } from "../../dialogs/DialogFrame";
import { Button } from "../../components/Button";
import { Select, TextArea } from "../../components/Field";

export type ManualKind = "debt" | "credit";

export interface ManualEntry {
  show: boolean;
  type: ManualKind;
  customerId: number | "";
  amount: string;
  notes: string;
}

export const closedEntry: ManualEntry = { show: false, type: "debt", customerId: "", amount: "", notes: "" };

/** The typed amount in whole so'm; null when it is empty or refused. */
export function entryAmount(entry: ManualEntry): number | null {
  return amountValue(entry.amount);
}

/** Whether "Saqlash" may send: a customer chosen and an amount above 0. */
export function entryComplete(entry: ManualEntry): entry is ManualEntry & { customerId: number } {
  const amount = entryAmount(entry);
  return entry.customerId !== "" && amount !== null && amount > 0;
}

interface ManualDebtDialogProps {
  entry: ManualEntry;
  customers: Customer[];
  busy: boolean;
  onChange: (entry: ManualEntry) => void;
  onSave: () => void;
}

const label = "mb-3 block text-sm font-medium text-slate-700 dark:text-slate-200";

/** Adds a debt or a credit by hand; cancelling keeps what was typed for the next opening. */
export function ManualDebtDialog({ entry, customers, busy, onChange, onSave }: ManualDebtDialogProps) {
  if (!entry.show) return null;
  const set = (patch: Partial<ManualEntry>) => onChange({ ...entry, ...patch });

  return (
    <DialogFrame titleId="manual-debt-title" title="Qarz / Haqdorlik qo'shish">
      <label className={label}>
        Mijozni tanlang
        <Select
          value={entry.customerId === "" ? "" : String(entry.customerId)}
          onChange={(e) => set({ customerId: e.target.value === "" ? "" : Number(e.target.value) })}
          className="mt-1 w-full"
        >
          <option value="">-- Mijozni tanlang --</option>
          {customers.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name} ({c.phone})
            </option>
          ))}
        </Select>
      </label>
      <label className={label}>
        Turi
        <Select value={entry.type} onChange={(e) => set({ type: e.target.value as ManualKind })} className="mt-1 w-full">
          <option value="debt">Qarzdorlik (Mijoz bizdan qarz)</option>
          <option value="credit">Haqdorlik (Biz mijozdan qarzdormiz)</option>
        </Select>
      </label>
      <label className={label}>
        Summa (so'm)
        <AmountField placeholder="0" value={entry.amount} onChange={(amount) => set({ amount })} inputClassName="mt-1 w-full" />
      </label>
      <label className={label}>
        Izoh (ixtiyoriy)
        <TextArea
          rows={2}
          placeholder="Nima uchun qarz/haqdorlik qoldirilmoqda?"
          value={entry.notes}
          onChange={(e) => set({ notes: e.target.value })}
          className="mt-1 w-full resize-none"
        />
      </label>
      <div className="mt-2 flex gap-3">
        <Button
          variant="plain"
          type="button"
          onClick={() => set({ show: false })}
          data-cancel=""
          className="flex-1 rounded-xl bg-slate-100 py-2.5 font-semibold text-slate-700 hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-200 dark:hover:bg-slate-600"
        >
          Bekor qilish
        </Button>
        <Button
          type="button"
          onClick={onSave}
          disabled={!entryComplete(entry) || busy}
          data-primary=""
          className="flex-1 rounded-xl py-2.5 font-semibold disabled:cursor-not-allowed disabled:opacity-50"
        >
          Saqlash
        </Button>
      </div>
    </DialogFrame>
  );
}
