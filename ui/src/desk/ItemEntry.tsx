import { Plus } from "lucide-react";
import { useRef, useState } from "react";
import { MEASURE_UNITS, type Service } from "../lib/records";
import { RpcClient } from "../lib/RpcClient";
import { AmountField } from "../components/AmountField";
import { quantityRefusal, readEntry, type CartLine } from "./cart";
import { Button } from "../components/Button";
import { Input, Select } from "../components/Field";

interface ItemEntryProps {
  services: Service[];
  /** A line ready for the cart; the desk merges it. */
  onLine: (line: CartLine) => void;
  /** A typed name entered the price list: the desk reloads its lists in the background. */
  onServiceCreated: () => void;
}

export function UnitSelect({ value, onChange, disabled }: { value: string; onChange: (unit: string) => void; disabled?: boolean }) {
  return (
    <Select aria-label="O'lchov birligi" value={value} disabled={disabled} onChange={(e) => onChange(e.target.value)} className="w-full">
      {MEASURE_UNITS.map((u) => (
        <option key={u} value={u}>
          {u}
        </option>
      ))}
    </Select>
  );
}

/**
 * A service line for the cart: a listed service by its exact name, or a new
 * name, which enters the price list at the typed price before it goes in.
 * While that service is being created the entry is locked, so the reset that
 * follows cannot wipe what was typed meanwhile; its fields are read-only
 * rather than disabled, so a line added with Enter keeps the keyboard's place.
 */
export function ItemEntry({ services, onLine, onServiceCreated }: ItemEntryProps) {
  const [name, setName] = useState("");
  const [serviceId, setServiceId] = useState("");
  const [price, setPrice] = useState("");
  const [quantity, setQuantity] = useState("1");
  const [quantityRefused, setQuantityRefused] = useState("");
  const [unit, setUnit] = useState("dona");
  const [creating, setCreating] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);
  // An arrow key in the name field walks the web view's suggestion list; the
  // Enter that follows takes the highlighted name, so it must not add a line.
  const choosing = useRef(false);

  const changeName = (text: string) => {
    setName(text);
    const listed = services.find((s) => s.name === text);
    if (listed) {
      setServiceId(String(listed.id));
      setPrice(String(listed.price));
    } else {
      setServiceId("");
    }
  };

  const add = async () => {
    if (creating) return;
    const entry = readEntry(name, price, quantity);
    if (entry === null) {
      // A quantity of 0 reads as a number, so its field has nothing to say of itself.
      setQuantityRefused(quantityRefusal(quantity));
      return;
    }
    const priceValue = entry.price;
    let line: CartLine;
    if (serviceId !== "") {
      const listed = services.find((s) => String(s.id) === serviceId);
      line = { service_id: Number(serviceId), name: listed?.name ?? name, price: priceValue, quantity: entry.quantity, unit };
    } else {
      setCreating(true);
      try {
        const id = await RpcClient("create_service", { name, price: priceValue });
        line = { service_id: id, name, price: priceValue, quantity: entry.quantity, unit };
      } catch (error) {
        window.alert(`Xatolik: Xizmat yaratishda muammo - ${String(error)}`);
        return;
      } finally {
        setCreating(false);
      }
      onServiceCreated();
    }
    onLine(line);
    // The button that added the line is disabled by the emptied fields, which
    // would drop the keyboard: the next line starts in the name field.
    nameField.current?.focus();
    setQuantity("1");
    setServiceId("");
    setName("");
    setPrice("");
    setUnit("dona");
  };

  // Enter in the entry adds the line, as the button does while it is enabled.
  const enter = () => {
    if (name !== "" && price !== "") void add();
  };

  return (
    <div>
      <span className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200">Xizmat qo'shish</span>
      <div className="flex flex-wrap items-start gap-2">
        <Input
          type="text"
          list="service-names"
          aria-label="Xizmat nomi"
          value={name}
          placeholder="Xizmat nomi..."
          ref={nameField}
          readOnly={creating}
          onChange={(e) => {
            choosing.current = false;
            changeName(e.target.value);
          }}
          onKeyDown={(e) => {
            if (e.key === "ArrowDown" || e.key === "ArrowUp") choosing.current = true;
            else if (e.key === "Escape") choosing.current = false;
            else if (e.key === "Enter") {
              if (choosing.current) {
                choosing.current = false;
                return;
              }
              e.preventDefault();
              enter();
            }
          }}
          className="min-w-0 flex-[2_1_12rem]"
        />
        <datalist id="service-names">
          {services.map((s) => (
            <option key={s.id} value={s.name} />
          ))}
        </datalist>
        <AmountField
          ariaLabel="Narxi"
          value={price}
          placeholder="Narxi"
          suffix="so'm"
          readOnly={creating}
          onChange={setPrice}
          onEnter={enter}
          className="min-w-0 flex-[1_1_8rem]"
          inputClassName="w-full"
        />
        <AmountField
          ariaLabel="Miqdor"
          fraction
          value={quantity}
          readOnly={creating}
          refusal={quantityRefused}
          onChange={(text) => {
            setQuantity(text);
            setQuantityRefused("");
          }}
          onEnter={enter}
          className="w-20 flex-none"
          inputClassName="w-full"
        />
        <div className="w-28 flex-none">
          <UnitSelect value={unit} onChange={setUnit} disabled={creating} />
        </div>
        <Button
          type="button"
          onClick={() => void add()}
          disabled={name === "" || price === "" || creating}
          className="flex flex-auto items-center justify-center gap-1 whitespace-nowrap sm:flex-none rounded-xl px-4 py-2 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-50 sm:col-span-1"
        >
          <Plus className="h-4 w-4" /> Savatchaga qo'shish
        </Button>
      </div>
    </div>
  );
}
