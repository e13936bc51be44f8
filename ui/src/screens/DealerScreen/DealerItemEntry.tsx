import { Plus } from "lucide-react";
import { useState } from "react";
import { AmountField } from "../../components/AmountField";
import { quantityRefusal } from "../../desk/cart";
import { UnitSelect } from "../../desk/ItemEntry";
import { grouped } from "../../lib/format";
import { lineTotalText, priceFromLineTotal, shownLineTotal, type CurrencyCode, type DealerEntry, type TypedTotal } from "./dealerCart";
import { Button } from "../../components/Button";
import { Input } from "../../components/Field";

interface DealerItemEntryProps {
  currency: CurrencyCode;
  rate: number;
  /** Offers the entry to the cart; true when it went in, and the entry then resets. */
  onAdd: (entry: DealerEntry) => boolean;
}

/**
 * Free-text goods: name, price (in dollars or so'm), quantity, unit and the
 * line total, whose typing sets the price for the quantity.
 */
export function DealerItemEntry({ currency, rate, onAdd }: DealerItemEntryProps) {
  const [name, setName] = useState("");
  const [price, setPrice] = useState("");
  const [quantity, setQuantity] = useState("1");
  const [quantityRefused, setQuantityRefused] = useState("");
  const [unit, setUnit] = useState("dona");
  const [typedTotal, setTypedTotal] = useState<TypedTotal | null>(null);
  const suffix = currency === "USD" ? "$" : "so'm";
  const total = lineTotalText(price, quantity);

  const typeTotal = (text: string) => {
    const next = priceFromLineTotal(text, quantity);
    if (next === null) {
      // An emptied total may stay empty while the user types anew; otherwise nothing changes.
      if (text === "" && total !== "") setTypedTotal({ text, price, quantity });
      return;
    }
    setPrice(next);
    setTypedTotal({ text, price: next, quantity });
  };

  const add = () => {
    if (!onAdd({ name, price, quantity, unit })) {
      if (name !== "" && price !== "") setQuantityRefused(quantityRefusal(quantity));
      return;
    }
    setName("");
    setPrice("");
    setQuantity("1");
    setUnit("dona");
    setTypedTotal(null);
  };

  return (
    <div>
      <span className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200">Tovar nomi</span>
      <div className="grid grid-cols-2 items-start gap-2 sm:grid-cols-4 xl:grid-cols-[minmax(0,2fr)_minmax(0,1.2fr)_5rem_6.5rem_minmax(0,1.3fr)]">
        <Input
          type="text"
          aria-label="Tovar nomi"
          value={name}
          placeholder="Tovar nomini yozing..."
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              add();
            }
          }}
          className="w-full col-span-2 sm:col-span-4 xl:col-span-1"
        />
        <AmountField
          ariaLabel="Narxi"
          fraction={currency === "USD"}
          value={price}
          placeholder="Narxi"
          suffix={suffix}
          onChange={setPrice}
          onEnter={add}
          inputClassName="w-full"
        />
        <AmountField
          ariaLabel="Miqdor"
          fraction
          value={quantity}
          refusal={quantityRefused}
          onChange={(text) => {
            setQuantity(text);
            setQuantityRefused("");
          }}
          onEnter={add}
          inputClassName="w-full"
        />
        <UnitSelect value={unit} onChange={setUnit} />
        <AmountField
          ariaLabel="Jami Summa"
          fraction
          value={shownLineTotal(price, quantity, typedTotal)}
          placeholder="Jami Summa"
          suffix={suffix}
          onChange={typeTotal}
          onEnter={add}
          inputClassName="w-full"
        />
      </div>
      <div className="mt-2 flex flex-col gap-2 sm:flex-row sm:items-center sm:justify-between">
        <span className="text-sm text-slate-500 dark:text-slate-400" data-testid="usd-note">
          {currency === "USD" && total !== "" ? `≈ ${grouped(Number(total) * rate)} so'm` : ""}
        </span>
        <Button
          type="button"
          onClick={add}
          disabled={name === "" || price === ""}
          className="flex items-center justify-center gap-1 whitespace-nowrap rounded-xl px-4 py-2 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-50"
        >
          <Plus className="h-4 w-4" /> Savatchaga qo'shish
        </Button>
      </div>
    </div>
  );
}
