import { Trash2 } from "lucide-react";
import { ClampedText } from "../components/ClampedText";
import { GroupedDigits } from "../components/GroupedDigits";
import { grouped, soum } from "../lib/format";
import { lineAmount, orderTotal } from "../lib/orderTotal";
import { Button } from "../components/Button";

interface CartRow {
  name?: string;
  custom_name?: string;
  price: number;
  quantity: number;
  unit: string;
}

interface CartTableProps {
  cart: CartRow[];
  onRemove: (index: number) => void;
  /** The corporate desk writes the unit after the quantity. */
  showUnit?: boolean;
}

/**
 * The cart's lines with their sums; "Savatcha bo'sh" while empty. The columns
 * have fixed widths, so a long name wraps between its words (a single run
 * longer than the column breaks where it must) and the sums and the delete
 * button stay in view in the desk's narrow column at 1024 px; the sums, in
 * small print, wrap before their "so'm" or between digit groups, never
 * inside a group.
 */
export function CartTable({ cart, onRemove, showUnit = false }: CartTableProps) {
  const th = "px-1.5 py-2 text-left text-[11px] font-semibold uppercase text-slate-500 dark:text-slate-400";
  const sum = "px-1.5 py-2 text-xs";
  return (
    <div className="rounded-xl border border-slate-200 dark:border-slate-700">
      <table className="w-full table-fixed text-sm" data-testid="cart">
        <colgroup>
          <col />
          <col className="w-20" />
          <col className="w-[3.75rem]" />
          <col className="w-[5.5rem]" />
          <col className="w-9" />
        </colgroup>
        <thead className="bg-slate-50 dark:bg-slate-800/60">
          <tr>
            <th className={th}>Xizmat nomi</th>
            <th className={th}>Narxi</th>
            <th className={th}>Miqdor</th>
            <th className={th}>Summa</th>
            <th className={th} />
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-slate-700">
          {cart.length === 0 ? (
            <tr>
              <td colSpan={5} className="px-3 py-6 text-center text-slate-500 dark:text-slate-400">
                Savatcha bo'sh
              </td>
            </tr>
          ) : (
            cart.map((line, i) => (
              <tr key={i} className="align-top text-slate-700 dark:text-slate-200">
                <td className="px-1.5 py-2 font-medium" data-cell="name">
                  <ClampedText text={line.name ?? line.custom_name} lines={3} />
                </td>
                <td className={sum}>
                  <GroupedDigits text={soum(line.price)} />
                </td>
                <td className={sum}>{showUnit ? `${line.quantity} ${line.unit}` : line.quantity}</td>
                <td className={`${sum} font-semibold`}>
                  <GroupedDigits text={soum(lineAmount(line.price, line.quantity))} />
                </td>
                <td className="px-1 py-1.5 text-right">
                  <Button variant="plain" type="button" aria-label="O'chirish" onClick={() => onRemove(i)} className="rounded-lg p-1 text-rose-600 hover:bg-rose-50 dark:hover:bg-rose-900/30">
                    <Trash2 className="h-4 w-4" />
                  </Button>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}

/** "Jami hisoblangan summa:" over the order total, the sum of the rounded lines. */
export function CartTotal({ cart, currency = "so'm" }: { cart: { price: number; quantity: number }[]; currency?: string }) {
  return (
    <div className="text-right">
      <p className="text-sm text-slate-500 dark:text-slate-400">Jami hisoblangan summa:</p>
      <p className="text-3xl font-bold text-slate-900 dark:text-white" data-testid="cart-total">
        <GroupedDigits text={grouped(orderTotal(cart))} /> <span className="text-lg font-semibold text-slate-500 dark:text-slate-400">{currency}</span>
      </p>
    </div>
  );
}
