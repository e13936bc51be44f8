import { Plus, Trash2 } from "lucide-react";
import { useState, type FormEvent } from "react";
import { AmountField } from "../../components/AmountField";
import { labelClass, panelClass } from "../../components/formStyles";
import { amountValue } from "../../lib/amount";
import { nextServiceId } from "./priceLists";
import { money, unitLabel, type CalcService } from "./pricing";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

interface PriceListEditorProps {
  services: CalcService[];
  onChange: (services: CalcService[]) => void;
}

/** Edits the calculator's own price list; rows are removed at once, without asking. */
export function PriceListEditor({ services, onChange }: PriceListEditorProps) {
  const [category, setCategory] = useState("");
  const [name, setName] = useState("");
  const [unit, setUnit] = useState("piece");
  const [price, setPrice] = useState("");

  const add = (event: FormEvent) => {
    event.preventDefault();
    // A price is required, in whole so'm; a refused one is named under its field.
    const basePrice = amountValue(price);
    if (category.trim() === "" || name.trim() === "" || basePrice === null) return;
    const service: CalcService = {
      id: nextServiceId(services),
      name,
      category,
      unit_type: unit,
      base_price: basePrice,
      min_quantity: 1,
      setup_fee: 0,
    };
    onChange([...services, service]);
    setName("");
    setPrice("");
  };

  return (
    <div className={panelClass}>
      <h2 className="mb-4 text-lg font-semibold text-slate-900 dark:text-white">Xizmatlar ro'yxati (Asosiy narxlar)</h2>
      <form onSubmit={add} className="mb-6 grid gap-3 sm:grid-cols-2 lg:grid-cols-5 lg:items-end">
        <label className="block">
          <span className={labelClass}>Kategoriya</span>
          <Input skin="form" className="w-full" placeholder="m-n: Kichik bosma" value={category} onChange={(e) => setCategory(e.target.value)} />
        </label>
        <label className="block">
          <span className={labelClass}>Xizmat nomi</span>
          <Input skin="form" className="w-full" placeholder="m-n: A4 qog'oz" value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="block">
          <span className={labelClass}>Birlik</span>
          <Select skin="form" className="w-full" value={unit} onChange={(e) => setUnit(e.target.value)}>
            <option value="piece">Dona</option>
            <option value="sqm">m²</option>
            <option value="linear_m">Metr</option>
            <option value="sheet">Varaq</option>
          </Select>
        </label>
        <label className="block">
          <span className={labelClass}>Narxi (so'm)</span>
          <AmountField skin="form" inputClassName="w-full" placeholder="1000" value={price} onChange={setPrice} />
        </label>
        <Button
          type="submit"
          className="flex items-center justify-center gap-1 rounded-xl px-4 py-2.5 font-semibold"
        >
          <Plus className="h-4 w-4" /> Qo'shish
        </Button>
      </form>

      <div className="overflow-x-auto">
        <table className="w-full table-fixed text-left text-sm">
          <thead className="text-xs uppercase text-slate-500 dark:text-slate-400">
            <tr>
              <th className="px-3 py-2">Kategoriya</th>
              <th className="px-3 py-2">Xizmat nomi</th>
              <th className="px-3 py-2">Birlik</th>
              <th className="px-3 py-2">Narxi (so'm)</th>
              <th className="w-16 px-3 py-2" />
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 text-slate-800 dark:divide-slate-800 dark:text-slate-200">
            {services.map((s) => (
              <tr key={s.id}>
                <td className="[overflow-wrap:anywhere] px-3 py-2">{s.category}</td>
                <td className="[overflow-wrap:anywhere] px-3 py-2">{s.name}</td>
                <td className="px-3 py-2">{unitLabel(s.unit_type)}</td>
                <td className="px-3 py-2">{money(s.base_price)}</td>
                <td className="px-3 py-2 text-right">
                  <Button
                    variant="plain"
                    type="button"
                    aria-label="O'chirish"
                    onClick={() => onChange(services.filter((x) => x.id !== s.id))}
                    className="rounded-lg p-1.5 text-rose-600 hover:bg-rose-50 dark:hover:bg-rose-500/10"
                  >
                    <Trash2 className="h-4 w-4" />
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
