import type { ReactNode } from "react";
import { ClampedText } from "../components/ClampedText";
import { JoinedWords } from "../components/JoinedWords";
import { useListWindow } from "../components/useListWindow";
import { shortDateTime } from "../lib/dates";
import { grouped, soum } from "../lib/format";
import type { OrderSummary } from "../lib/records";

export interface AmountColumns {
  /** "Summa" at the point of sale, "Jami" at the corporate and dealer desks. */
  totalLabel: string;
  total: (row: OrderSummary) => string;
  paid: (row: OrderSummary) => string;
  debt: (row: OrderSummary) => string;
  /** A short mark beside the status (the dealer desk's "USD" for a dollar order). */
  statusMark?: (row: OrderSummary) => string | null;
}

export const posAmounts: AmountColumns = {
  totalLabel: "Summa",
  total: (row) => soum(row.total_amount),
  paid: (row) => grouped(row.paid_amount ?? 0),
  debt: (row) => grouped(row.debt_amount ?? 0),
};

/** The corporate and dealer desks' columns: "Jami" without a currency word; paid and debt as at the point of sale. */
export const companyAmounts: AmountColumns = {
  ...posAmounts,
  totalLabel: "Jami",
  total: (row) => grouped(row.total_amount),
};

interface ActiveOrdersListProps {
  heading: string;
  orders: OrderSummary[];
  amounts: AmountColumns;
  /** The row's action buttons, left to right. */
  actions: (row: OrderSummary) => ReactNode;
}

// The list scrolls in a box no taller than the short windows leave, so its
// scroll bars stay in view.
const VIEW_HEIGHT = 560;
const ROW_ESTIMATE = 64;

// Fixed columns, widest content in mind (amounts to 999 999 999 on one line,
// the longest status word, "CHIQARISHDA", on one line); the customer column
// takes the rest and is the one that gives up width. At 1024 px the whole
// row fits the desk's width; below the table's minimum the middle columns
// scroll inside the box while the id and the actions stay put.
const columns: [string, string][] = [
  ["Sana", "w-[4.25rem]"],
  ["ID", "w-14"],
  ["Mijoz", ""],
  ["", "w-20"],
  ["To'landi", "w-[4.5rem]"],
  ["Qarz", "w-[4.5rem]"],
  ["Status", "w-[6.5rem]"],
  ["Amal", "w-24"],
];

/** The date over the time, so the column stays narrow. */
function dateLines(createdAt: string): ReactNode {
  const text = shortDateTime(createdAt);
  const cut = text.indexOf(" ");
  return cut < 0 ? text : (
    <>
      {text.slice(0, cut)}
      <br />
      {text.slice(cut + 1)}
    </>
  );
}

const pinLeft = "sticky left-0 z-[1] bg-white dark:bg-slate-900";
const pinRight = "sticky right-0 z-[1] bg-white dark:bg-slate-900 shadow-pin";

/** Every active order in the order the service gave, with the desk's row actions. */
export function ActiveOrdersList({ heading, orders, amounts, actions }: ActiveOrdersListProps) {
  const { box, first, last, padTop, padBottom, measure } = useListWindow<HTMLDivElement>({ count: orders.length, estimate: ROW_ESTIMATE, viewHeight: VIEW_HEIGHT });
  const th = "sticky top-0 z-[2] bg-slate-50 px-1.5 py-2 text-left text-[11px] font-semibold uppercase text-slate-600 dark:bg-slate-800 dark:text-slate-300";
  const shown = orders.slice(first, last);

  return (
    <section className="min-w-0 rounded-2xl border border-slate-200 bg-white p-3 shadow-sm dark:border-slate-800 dark:bg-slate-900">
      <h2 className="mb-3 text-lg font-bold text-slate-900 dark:text-white">{heading}</h2>
      <div
        ref={box}
        className="overflow-auto overscroll-contain rounded-xl border border-slate-200 pr-scrollbar dark:border-slate-700"
        style={{ maxHeight: VIEW_HEIGHT }}
        data-testid="active-orders-scroll"
      >
        <table className="w-full min-w-[37rem] table-fixed text-sm" data-testid="active-orders">
          <colgroup>
            {columns.map(([, width], i) => (
              <col key={i} className={width} />
            ))}
          </colgroup>
          <thead>
            <tr>
              {columns.map(([h], i) => (
                <th key={i} className={`${th} ${h === "ID" ? "left-0 z-[3]" : ""} ${h === "Amal" ? "right-0 z-[3]" : ""}`}>
                  {h || amounts.totalLabel}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-slate-800">
            {orders.length === 0 && (
              <tr>
                <td colSpan={8} className="px-3 py-6 text-center text-slate-500 dark:text-slate-400">
                  Hozircha faol buyurtmalar yo'q
                </td>
              </tr>
            )}
            {padTop > 0 && <tr aria-hidden="true" style={{ height: padTop }} />}
            {shown.map((row, i) => (
              <tr key={row.id} ref={measure} data-index={first + i} data-order-id={row.id} className="align-top text-slate-700 dark:text-slate-200">
                <td className="px-1.5 py-2 text-[11px] leading-4 text-slate-600 dark:text-slate-400">{dateLines(row.created_at)}</td>
                <td className={`${pinLeft} whitespace-nowrap px-1.5 py-2 text-[13px] font-semibold`} data-cell="id">
                  #{row.id}
                </td>
                <td className="px-1.5 py-2">
                  <ClampedText text={row.customer_name} className="text-[13px] font-medium" />
                  {row.task_description ? (
                    <div className="mt-1 rounded-lg bg-slate-100 px-2 py-1 text-xs text-slate-600 dark:bg-slate-800 dark:text-slate-400">
                      <ClampedText text={`📝 ${row.task_description}`} />
                    </div>
                  ) : null}
                </td>
                <td className="px-1.5 py-2 text-[11px] font-semibold">{amounts.total(row)}</td>
                <td className="px-1.5 py-2 text-[11px] text-emerald-700 dark:text-emerald-400">{amounts.paid(row)}</td>
                <td className="px-1.5 py-2 text-[11px] text-rose-700 dark:text-rose-400">{amounts.debt(row)}</td>
                <td className="px-1.5 py-2">
                  <span className="inline-block max-w-full rounded-full bg-indigo-100 px-1.5 py-0.5 text-[10px] font-bold uppercase leading-4 text-indigo-700 dark:bg-indigo-900/40 dark:text-indigo-300">
                    <JoinedWords text={row.status} />
                  </span>
                  {amounts.statusMark?.(row) && (
                    <span className="ml-1 inline-block rounded-full bg-amber-100 px-2 py-0.5 text-[11px] font-bold text-amber-800 dark:bg-amber-900/40 dark:text-amber-200" data-testid="currency-mark">
                      {amounts.statusMark(row)}
                    </span>
                  )}
                </td>
                <td className={`${pinRight} px-1 py-1.5`} data-cell="actions">
                  <div className="flex flex-wrap items-center gap-0.5">{actions(row)}</div>
                </td>
              </tr>
            ))}
            {padBottom > 0 && <tr aria-hidden="true" style={{ height: padBottom }} />}
          </tbody>
        </table>
      </div>
    </section>
  );
}
