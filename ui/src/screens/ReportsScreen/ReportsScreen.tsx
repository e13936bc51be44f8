import { ArrowDownRight, ArrowUpRight, PiggyBank, RefreshCw, Wallet } from "lucide-react";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { ClampedText } from "../../components/ClampedText";
import { panelClass } from "../../components/formStyles";
import type { FinancialReport, PaymentSummary } from "../../lib/adminRecords";
import { GroupedDigits } from "../../components/GroupedDigits";
import { WindowedTable } from "../../components/WindowedTable";
import { useListWindow } from "../../components/useListWindow";
import { grouped } from "../../lib/format";
import type { CommandArgs, CommandReply, CommandWithoutArgs } from "../../lib/commands";
import { RpcClient } from "../../lib/RpcClient";
import { parseTimestamp } from "../../lib/dates";
import type { Expense, OrderSummary } from "../../lib/records";
import { uzDate, uzNumber } from "../../lib/uzFormat";
import { Button } from "../../components/Button";
import { FlowDirection, Role } from "../../lib/vocabulary";

// The cards and the income panel use the "uz-UZ" grouping; the lists the web view's default.
const uz = (n: number | null | undefined) => uzNumber(typeof n === "number" && Number.isFinite(n) ? n : 0);

/** Runs one panel's command; a failure leaves the panel as it was. */
async function quietly<C extends CommandWithoutArgs>(command: C, payload: CommandArgs<C> | undefined, apply: (data: CommandReply<C>) => void): Promise<void> {
  try {
    apply(await RpcClient(command, payload));
  } catch {
    // Ignored on purpose: the other panels still load.
  }
}

export function ReportsScreen() {
  const [report, setReport] = useState<FinancialReport | null>(null);
  const [expenses, setExpenses] = useState<Expense[]>([]);
  const [summary, setSummary] = useState<PaymentSummary[]>([]);
  const [orders, setOrders] = useState<OrderSummary[]>([]);

  const load = useCallback(async () => {
    try {
      setReport(await RpcClient("get_financial_report"));
    } catch (error) {
      console.error(error);
      return;
    }
    await quietly("get_expenses", { userId: null, role: Role.admin }, setExpenses);
    await quietly("get_payments_summary", undefined, setSummary);
    await quietly("get_active_orders", undefined, setOrders);
  }, []);

  useEffectAfterPaint(() => {
    void load();
  }, [load]);

  const debtors = useMemo(() => orders.filter((o) => (o.debt_amount ?? 0) > 0), [orders]);

  return (
    <section className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-2xl font-bold text-slate-900 dark:text-white">Kassa Hisobotlari</h1>
        <div className="flex items-center gap-3">
          <span className="rounded-full bg-slate-100 px-3 py-1 text-sm text-slate-600 dark:bg-slate-800 dark:text-slate-300">
            Oxirgi 30 kun
          </span>
          <Button
            type="button"
            onClick={() => void load()}
            className="flex items-center gap-2 rounded-xl px-4 py-2 text-sm font-semibold"
          >
            <RefreshCw className="h-4 w-4" /> Yangilash
          </Button>
        </div>
      </div>

      <div className="grid gap-4 md:grid-cols-3">
        <Card
          testId="card-income"
          label="Jami Tushum (Daromad)"
          value={uz(report?.total_income)}
          note="10% o'sish o'tgan oydan"
          icon={<ArrowUpRight className="h-6 w-6" />}
          look="bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-400"
        />
        <Card
          testId="card-expenses"
          label="Jami Xarajatlar (Chiqim)"
          value={uz(report?.total_expenses)}
          note="Asosan materiallar uchun"
          icon={<ArrowDownRight className="h-6 w-6" />}
          look="bg-rose-100 text-rose-600 dark:bg-rose-500/15 dark:text-rose-400"
        />
        <Card
          testId="card-net"
          label="Sof Foyda"
          value={uz(report?.net_profit)}
          note="Barcha xarajatlar ayirilgandan so'ng"
          icon={<PiggyBank className="h-6 w-6" />}
          look="bg-indigo-100 text-indigo-600 dark:bg-indigo-500/15 dark:text-indigo-400"
        />
      </div>

      <div className="grid gap-6 lg:grid-cols-2">
        <div className={panelClass} data-testid="panel-income">
          <h2 className="mb-4 flex items-center gap-2 font-semibold text-slate-900 dark:text-white">
            <Wallet className="h-5 w-5 text-emerald-500" /> Kirimlar (To'lov turi bo'yicha)
          </h2>
          {summary.length === 0 ? (
            <p className="py-6 text-center text-slate-500 dark:text-slate-400">Ma'lumot yo'q</p>
          ) : (
            <ul className="space-y-2">
              {summary.map((row, i) => (
                <li key={`${row.payment_type}-${i}`} className="flex justify-between gap-3 rounded-xl bg-slate-50 px-4 py-3 dark:bg-slate-800">
                  <span className="min-w-0 [overflow-wrap:anywhere] text-slate-700 dark:text-slate-200">{row.payment_type}</span>
                  <span className="shrink-0 font-semibold text-slate-900 dark:text-white">{uz(row.total_amount)}</span>
                </li>
              ))}
            </ul>
          )}
        </div>

        <div className={panelClass} data-testid="panel-expenses">
          <h2 className="mb-4 font-semibold text-slate-900 dark:text-white">Xarajatlar ro'yxati</h2>
          {expenses.length === 0 ? (
            <p className="py-6 text-center text-slate-500 dark:text-slate-400">Ma'lumot yo'q</p>
          ) : (
            <ExpenseList expenses={expenses} />
          )}
        </div>
      </div>

      <div className={panelClass} data-testid="panel-debtors">
        <h2 className="mb-4 font-semibold text-slate-900 dark:text-white">Mijozlar Qarzdorligi (Hozirgi vaqtda)</h2>
        {debtors.length === 0 ? (
          <p className="py-6 text-center text-slate-500 dark:text-slate-400">Qarzdorlar yo'q</p>
        ) : (
          // Every debtor of thousands of open orders, only those in view in the page.
          <WindowedTable
            rows={debtors}
            rowKey={(order) => order.id}
            empty={null}
            viewHeight={480}
            columns={[
              { header: "Mijoz / Kompaniya", className: "max-w-xs px-3 py-2 font-medium", cell: (order) => <ClampedText text={order.customer_name} as="div" /> },
              { header: "Buyurtma ID", className: "px-3 py-2", cell: (order) => `#${order.id}` },
              { header: "Umumiy Summa", className: "px-3 py-2", cell: (order) => grouped(order.total_amount) },
              {
                header: "Qoldiq Qarz",
                className: "px-3 py-2 font-semibold text-rose-600 dark:text-rose-400",
                cell: (order) => `${grouped(order.debt_amount)} so'm`,
              },
            ]}
          />
        )}
      </div>
    </section>
  );
}

// The list scrolls in a box of this height (max-h-80); a long one (years of cash-book entries) draws only the entries in view.
const EXPENSES_VIEW_HEIGHT = 320;

function ExpenseList({ expenses }: { expenses: Expense[] }) {
  const { box, first, last, padTop, padBottom, measure } = useListWindow<HTMLUListElement>({ count: expenses.length, estimate: 76, viewHeight: EXPENSES_VIEW_HEIGHT });
  const shown = expenses.slice(first, last);
  return (
    <ul ref={box} className="overflow-y-auto pr-1" style={{ maxHeight: EXPENSES_VIEW_HEIGHT }}>
      {padTop > 0 && <li aria-hidden="true" style={{ height: padTop }} />}
      {shown.map((entry, i) => {
        const income = entry.type === FlowDirection.in;
        return (
          <li key={entry.id} ref={measure} data-index={first + i} className="pb-2">
            <div className="flex justify-between gap-3 rounded-xl border border-slate-100 px-4 py-3 dark:border-slate-800">
              <div className="min-w-0">
                <p className="line-clamp-2 text-sm text-slate-800 [overflow-wrap:anywhere] dark:text-slate-200" title={entry.reason}>
                  {entry.reason}
                </p>
                <p className="text-xs text-slate-500 dark:text-slate-400">{uzDate(parseTimestamp(entry.created_at))}</p>
              </div>
              <span className={`shrink-0 font-semibold ${income ? "text-emerald-600 dark:text-emerald-400" : "text-rose-600 dark:text-rose-400"}`}>
                {`${income ? "+" : "-"}${grouped(entry.amount)}`}
              </span>
            </div>
          </li>
        );
      })}
      {padBottom > 0 && <li aria-hidden="true" style={{ height: padBottom }} />}
    </ul>
  );
}

interface CardProps {
  testId: string;
  label: string;
  value: string;
  note: string;
  icon: ReactNode;
  look: string;
}

function Card({ testId, label, value, note, icon, look }: CardProps) {
  return (
    <div className={panelClass} data-testid={testId}>
      {/* The figure has the card's whole width under its label and icon: at 1024 px a third of the screen holds eight digits on one line. */}
      <div className="flex items-start justify-between gap-3">
        <p className="min-w-0 text-sm text-slate-500 dark:text-slate-400">{label}</p>
        <span className={`shrink-0 rounded-xl p-2.5 ${look}`}>{icon}</span>
      </div>
      <p data-testid={`${testId}-value`} className="mt-1 text-2xl font-bold text-slate-900 dark:text-white">
        <GroupedDigits text={value} />
      </p>
      <p className="mt-3 text-xs text-slate-500 dark:text-slate-400">{note}</p>
    </div>
  );
}
