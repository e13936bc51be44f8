import { Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { ClampedText } from "../../components/ClampedText";
import { grouped, soum } from "../../lib/format";
import { lineAmount } from "../../lib/orderTotal";
import type { DealerCartLine } from "./dealerCart";
import { Button } from "../../components/Button";

interface DealerCartProps {
  cart: DealerCartLine[];
  onRemove: (index: number) => void;
  /** Deadline, designer, total and save: they sit inside the block. */
  children: ReactNode;
}

/**
 * The chosen goods, shown only while there are any. Every amount here is in
 * so'm (dollar prices were converted on entry); a line entered in dollars also
 * shows its dollar price.
 */
export function DealerCart({ cart, onRemove, children }: DealerCartProps) {
  if (cart.length === 0) return null;
  return (
    <div className="space-y-4 rounded-xl border border-slate-200 p-3 dark:border-slate-700" data-testid="dealer-cart">
      <h3 className="flex items-center gap-2 text-sm font-semibold text-slate-700 dark:text-slate-200">
        Tanlangan tovarlar{" "}
        <span className="rounded-full bg-indigo-100 px-2 py-0.5 text-xs font-bold text-indigo-700 dark:bg-indigo-900/40 dark:text-indigo-300">
          {cart.length} ta
        </span>
      </h3>
      <ul className="divide-y divide-slate-100 dark:divide-slate-800">
        {cart.map((line, i) => (
          <li key={i} className="group flex items-center justify-between gap-3 py-2" data-testid="dealer-cart-line">
            <div className="min-w-0">
              <ClampedText as="p" lines={3} text={line.custom_name} className="font-medium text-slate-900 dark:text-white" />
              <p className="text-xs text-slate-500 dark:text-slate-400">
                {soum(line.price)}
                {line.usd_price !== undefined && <span className="text-slate-500 dark:text-slate-400"> ({grouped(line.usd_price)} $)</span>}
                {` x ${line.quantity} ${line.unit}`}
              </p>
            </div>
            <div className="flex shrink-0 items-center gap-2">
              <span className="whitespace-nowrap font-semibold text-slate-900 dark:text-white">{soum(lineAmount(line.price, line.quantity))}</span>
              <Button
                variant="plain"
                type="button"
                aria-label="O'chirish"
                onClick={() => onRemove(i)}
                className="rounded-lg p-1 text-rose-600 opacity-0 hover:bg-rose-50 focus:opacity-100 group-hover:opacity-100 dark:hover:bg-rose-900/30"
              >
                <Trash2 className="h-4 w-4" />
              </Button>
            </div>
          </li>
        ))}
      </ul>
      {children}
    </div>
  );
}
