import { useMemo, useState, type FormEvent } from "react";
import { AmountField } from "../../components/AmountField";
import { ClampedText } from "../../components/ClampedText";
import { useDeleteDialog } from "../../components/useDeleteDialog";
import { useList } from "../../components/useList";
import { useSingleFlight } from "../../components/useSingleFlight";
import { WindowedTable, type Column } from "../../components/WindowedTable";
import { parseTimestamp } from "../../lib/dates";
import { amountValue } from "../../lib/amount";
import { uzDateTime, uzNumber } from "../../lib/uzFormat";
import type { Expense, FlowDirection } from "../../lib/records";
import { RpcClient } from "../../lib/RpcClient";
import type { User } from "../../lib/types";
import { FlowDirection as Flow, isAdmin } from "../../lib/vocabulary";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

interface CashBookScreenProps {
  user: User;
}

const label = "mb-1 block text-xs font-semibold text-slate-600 dark:text-slate-300";

/** "+ " or "- ", a blank, the amount in uz-UZ digits and " so'm". */
export function signedAmount(entry: Pick<Expense, "type" | "amount">): string {
  return `${entry.type === Flow.in ? "+ " : "- "} ${uzNumber(Number(entry.amount))} so'm`;
}

export function CashBookScreen({ user }: CashBookScreenProps) {
  // The signed-in user decides which entries the service returns; a change of user reloads.
  const query = useMemo(() => ({ user_id: user.id, role: user.role }), [user.id, user.role]);
  const { rows: entries, reload } = useList("get_expenses", query);
  const [reason, setReason] = useState("");
  const [type, setType] = useState<FlowDirection>(Flow.out);
  const [amount, setAmount] = useState("");
  const { busy, run } = useSingleFlight();
  const admin = isAdmin(user.role);
  const remove = useDeleteDialog({
    command: "delete_expense",
    title: "Xarajatni o'chirish",
    message: "Rostdan ham ushbu xarajatni o'chirmoqchimisiz?",
    reload,
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Required, in whole so'm; a refused text is named under the field.
    const sum = amountValue(amount);
    if (sum === null) return;
    void run(async () => {
      try {
        await RpcClient("create_expense", { amount: sum, reason, type, user_id: user.id });
      } catch (error) {
        console.error(error);
        window.alert(`Xatolik: ${String(error)}`);
        return;
      }
      setAmount("");
      setReason("");
      await reload();
    });
  };

  const columns: Column<Expense>[] = [
    { header: "ID", className: "whitespace-nowrap px-3 py-3 font-mono text-xs text-slate-600 dark:text-slate-400", cell: (e) => `#${e.id}` },
    { header: "Sabab", className: "min-w-[8rem] max-w-[28rem] px-3 py-3", cell: (e) => <ClampedText text={e.reason} /> },
    {
      header: "Summa (so'm)",
      className: (e) =>
        `whitespace-nowrap px-3 py-3 font-semibold ${e.type === Flow.in ? "text-emerald-600 dark:text-emerald-400" : "text-rose-600 dark:text-rose-400"}`,
      cell: signedAmount,
    },
    {
      header: "Sana",
      className: "whitespace-nowrap px-3 py-3 text-xs text-slate-600 dark:text-slate-400",
      cell: (e) => uzDateTime(parseTimestamp(e.created_at)),
    },
    ...(admin ? [{ header: "Amal", className: "px-3 py-3", cell: (e: Expense) => remove.button(e.id) }] : []),
  ];

  return (
    <div className="space-y-6">
      <h2 className="text-2xl font-bold text-slate-900 dark:text-white">Kassa (Kirim / Chiqim)</h2>
      <form
        onSubmit={submit}
        className="grid grid-cols-1 gap-3 rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-700 dark:bg-slate-800 md:grid-cols-[1fr_1fr_auto] md:items-end xl:grid-cols-[2fr_1fr_1fr_auto]"
      >
        {/* A row of its own below 1280 px, so its example text shows whole. */}
        <label className="block md:col-span-3 xl:col-span-1">
          <span className={label}>Sabab (kimdan/kimga, nima uchun)</span>
          <Input
            required
            value={reason}
            onChange={(e) => setReason(e.target.value)}
            placeholder="Masalan: Ijara, Ish haqi, Srmoyaviy kiritma..."
            skin="panel"
            className="w-full"
          />
        </label>
        <label className="block">
          <span className={label}>Amaliyot turi</span>
          <Select value={type} onChange={(e) => setType(e.target.value as FlowDirection)} skin="panel" className="w-full">
            <option value={Flow.out}>Chiqim (-)</option>
            <option value={Flow.in}>Kirim (+)</option>
          </Select>
        </label>
        <label className="block">
          <span className={label}>Summa (so'm)</span>
          <AmountField required value={amount} onChange={setAmount} placeholder="100000" skin="panel" inputClassName="w-full" />
        </label>
        <Button
          variant="plain"
          type="submit"
          disabled={busy}
          data-look={type === Flow.in ? "kirim" : "chiqim"}
          className={`rounded-xl px-5 py-2 font-semibold text-white disabled:cursor-wait disabled:opacity-60 ${
            type === Flow.in ? "bg-emerald-700 hover:bg-emerald-800" : "bg-rose-600 hover:bg-rose-700"
          }`}
        >
          Tasdiqlash
        </Button>
      </form>
      <WindowedTable
        label="Kassa"
        columns={columns}
        rows={entries}
        rowKey={(e) => e.id}
        actionsLast={admin}
        empty="Xarajatlar topilmadi."
      />
      {remove.element}
    </div>
  );
}
