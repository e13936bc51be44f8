import { CreditCard, Search, Trash2, Wallet } from "lucide-react";
import { useCallback, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { useSingleFlight } from "../../components/useSingleFlight";
import { ClampedText } from "../../components/ClampedText";
import { WindowedTable, type Column } from "../../components/WindowedTable";
import { useToast } from "../../desk/useToast";
import { DebtPaymentModal } from "../../dialogs/DebtPaymentModal";
import { parseTimestamp } from "../../lib/dates";
import { grouped } from "../../lib/format";
import type { Customer, Debt } from "../../lib/records";
import { RpcClient } from "../../lib/RpcClient";
import { uzDate } from "../../lib/uzFormat";
import { DebtStatus, MANUAL_DEBT_STATUS } from "../../lib/vocabulary";
import { badgeFor, matchesFilter, matchesSearch, type Badge, type DebtFilter } from "./debtRules";
import { closedEntry, entryAmount, entryComplete, ManualDebtDialog, type ManualEntry } from "./ManualDebtDialog";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

const badgeLook: Record<Badge["look"], string> = {
  closed: "bg-slate-100 text-slate-600 dark:bg-slate-700 dark:text-slate-300",
  overdue: "bg-rose-100 text-rose-700 dark:bg-rose-900/40 dark:text-rose-300",
  near: "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300",
  active: "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300",
};

function deadlineText(deadline: string | null): string {
  if (!deadline) return "Belgilanmagan";
  const date = new Date(deadline);
  return Number.isNaN(date.getTime()) ? deadline : uzDate(date);
}


/**
 * The debts list's columns. Every column fits at 1024 px beside the menu:
 * the badge and the actions wrap between words, never under the next column.
 */
function debtColumns(now: number, pay: (debt: Debt) => void, remove: (debt: Debt) => void, removing: boolean): Column<Debt>[] {
  return [
    {
      header: "Sana",
      className: "whitespace-nowrap px-2 py-3 text-xs text-slate-600 dark:text-slate-400",
      cell: (d) => uzDate(parseTimestamp(d.created_at)),
    },
    { header: "Buyurtma ID", className: "whitespace-nowrap px-2 py-3 font-semibold", cell: (d) => `#${d.order_id}` },
    {
      header: "Mijoz",
      className: "min-w-[7rem] max-w-[18rem] px-2 py-3",
      cell: (d) => (
        <>
          <ClampedText as="div" text={d.customer_name} className="font-medium text-slate-900 dark:text-white" />
          <ClampedText as="div" text={d.customer_phone} className="text-xs text-slate-600 dark:text-slate-400" />
          {d.notes ? (
            <div className="mt-1 rounded-lg bg-slate-100 px-2 py-1 text-xs text-slate-600 dark:bg-slate-700 dark:text-slate-300">
              <ClampedText text={`📝 ${d.notes}`} />
            </div>
          ) : null}
        </>
      ),
    },
    {
      header: "Qarz Summasi",
      className: "min-w-[6.5rem] px-2 py-3 font-bold",
      testId: "debt-amount",
      cell: (d) =>
        d.amount < 0 ? (
          <span className="text-emerald-700 dark:text-emerald-400">+{grouped(Math.abs(d.amount))} so'm (Haqdorlik)</span>
        ) : (
          <span className="text-rose-600 dark:text-rose-400">{grouped(d.amount)} so'm (Qarz)</span>
        ),
    },
    { header: "Muddat", className: "whitespace-nowrap px-2 py-3", cell: (d) => deadlineText(d.deadline) },
    {
      header: "Holat",
      className: "px-2 py-3",
      cell: (d) => {
        const badge = badgeFor(d, now);
        return (
          <span data-look={badge.look} className={`inline-block rounded-full px-2 py-1 text-xs font-semibold ${badgeLook[badge.look]}`}>
            {badge.text}
          </span>
        );
      },
    },
    {
      header: "Amal",
      className: "w-[7rem] px-2 py-3",
      cell: (d) => (
        <div className="flex flex-col items-start gap-1">
          {d.status !== DebtStatus.closed && (
            <Button
              variant="plain"
              type="button"
              onClick={() => pay(d)}
              className="flex items-center gap-1 rounded-lg bg-emerald-50 px-2 py-1.5 text-left text-xs font-semibold text-emerald-700 hover:bg-emerald-100 dark:bg-emerald-900/30 dark:text-emerald-300"
            >
              <Wallet className="h-3.5 w-3.5 shrink-0" />
              To'lovni qayd etish
            </Button>
          )}
          {d.status === MANUAL_DEBT_STATUS && (
            <Button
              variant="plain"
              type="button"
              disabled={removing}
              onClick={() => void remove(d)}
              className="flex items-center gap-1 rounded-lg px-3 py-1.5 text-xs font-semibold text-rose-600 hover:bg-rose-50 disabled:opacity-50 dark:text-rose-400 dark:hover:bg-rose-900/30"
            >
              <Trash2 className="h-3.5 w-3.5" />
              O'chirish
            </Button>
          )}
        </div>
      ),
    },
  ];
}

export function DebtsScreen() {
  const [debts, setDebts] = useState<Debt[]>([]);
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [filter, setFilter] = useState<DebtFilter>("barcha");
  const [search, setSearch] = useState("");
  const [paying, setPaying] = useState<Debt | null>(null);
  const [entry, setEntry] = useState<ManualEntry>(closedEntry);
  const toast = useToast();
  const saving = useSingleFlight();
  const removing = useSingleFlight();

  // The clock when the list came: badges and the overdue filter read the same moment.
  const [now, setNow] = useState(() => Date.now());
  const loadDebts = useCallback(async () => {
    try {
      const list = await RpcClient("get_debts");
      setDebts(Array.isArray(list) ? list : []);
      setNow(Date.now());
    } catch (error) {
      window.alert(`Qarzlarni yuklashda xatolik: ${String(error)}`);
    }
  }, []);

  useEffectAfterPaint(() => {
    void loadDebts();
    RpcClient("get_customers")
      .then((list) => setCustomers(Array.isArray(list) ? list : []))
      .catch((error) => console.error(error));
  }, [loadDebts]);

  const shown = debts.filter((d) => matchesFilter(d, filter, now) && matchesSearch(d, search));

  const removeManual = (debt: Debt) =>
    removing.run(async () => {
      if (!window.confirm("Bu qo'lda kiritilgan qarzni o'chirib yubormoqchimisiz?")) return;
      try {
        await RpcClient("delete_order", { id: debt.order_id });
      } catch {
        window.alert("O'chirishda xatolik yuz berdi. Ehtimol unga to'lov qilingan bo'lishi mumkin.");
        return;
      }
      await loadDebts();
    });

  const saveManual = () =>
    saving.run(async () => {
      const amount = entryAmount(entry);
      if (!entryComplete(entry) || amount === null) {
        toast.fail("Barcha maydonlarni to'g'ri to'ldiring!");
        return;
      }
      try {
        await RpcClient("add_manual_debt", {
          customerId: entry.customerId,
          amount: entry.type === "credit" ? -amount : amount,
          notes: entry.notes,
        });
      } catch (error) {
        toast.fail(`Xato: ${String(error)}`);
        return;
      }
      toast.show("Muvaffaqiyatli qo'shildi!");
      setEntry(closedEntry);
      await loadDebts();
    });

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div className="flex items-center gap-3">
          <div className="flex h-11 w-11 items-center justify-center rounded-xl bg-rose-100 text-rose-600 dark:bg-rose-900/40 dark:text-rose-400">
            <CreditCard className="h-6 w-6" />
          </div>
          <div>
            <h2 className="text-2xl font-bold text-slate-900 dark:text-white">Qarzdorlik</h2>
            <p className="text-sm text-slate-500 dark:text-slate-400">Mijozlarning qarz va nasiya to'lovlari nazorati</p>
          </div>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Button
            type="button"
            onClick={() => setEntry((current) => ({ ...current, show: true }))}
            className="rounded-xl px-4 py-2 text-sm font-semibold"
          >
            + Qo'shish
          </Button>
          <label className="relative block">
            <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-500 dark:text-slate-400" />
            <Input
              type="search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder="Mijoz yoki ID bo'yicha qidirish..."
              skin="panel"
              className="w-64 pl-9"
            />
          </label>
          <Select aria-label="Holat" value={filter} onChange={(e) => setFilter(e.target.value as DebtFilter)} skin="panel">
            <option value="barcha">Barcha</option>
            <option value="faol">Faol</option>
            <option value="muddati_otgan">Muddati o'tgan</option>
            <option value="yopilgan">Yopilgan</option>
          </Select>
        </div>
      </div>

      <WindowedTable
        label="Qarzlar"
        columns={debtColumns(now, setPaying, removeManual, removing.busy)}
        rows={shown}
        rowKey={(d) => d.id}
        actionsLast
        empty="Hech qanday ma'lumot topilmadi"
      />

      {/* A fresh dialog for each row, so it never shows the last row's amount for a frame. */}
      <DebtPaymentModal
        key={paying?.id ?? "closed"}
        show={paying !== null}
        variant="debts"
        orderId={paying?.order_id ?? 0}
        maxAmount={paying?.amount ?? 0}
        initialAmount={paying ? String(paying.amount) : ""}
        onClose={() => setPaying(null)}
        onPaid={() => {
          toast.show("To'lov muvaffaqiyatli qabul qilindi!");
          setPaying(null);
          void loadDebts();
        }}
        onNotice={toast.fail}
      />
      <ManualDebtDialog
        entry={entry}
        customers={customers}
        busy={saving.busy}
        onChange={setEntry}
        onSave={() => void saveManual()}
      />
      {toast.element}
    </div>
  );
}
