import { Package, Plus, X } from "lucide-react";
import { AmountField } from "../../components/AmountField";
import { ClampedText } from "../../components/ClampedText";
import { useState, type FormEvent } from "react";
import { useDeleteDialog } from "../../components/useDeleteDialog";
import { useList } from "../../components/useList";
import { useSingleFlight } from "../../components/useSingleFlight";
import { WindowedTable } from "../../components/WindowedTable";
import { readAmount } from "../../lib/amount";
import { RpcClient } from "../../lib/RpcClient";
import { Button } from "../../components/Button";
import { Input, Select } from "../../components/Field";

const units: { value: string; label: string }[] = [
  { value: "kv.m", label: "kv.m" },
  { value: "dona", label: "Dona" },
  { value: "metr", label: "Metr" },
  { value: "kg", label: "kg" },
  { value: "litr", label: "Litr" },
  { value: "rulon", label: "Rulon" },
];

const label = "mb-1 block text-xs font-semibold text-slate-600 dark:text-slate-300";

export function StockScreen() {
  const { rows: materials, reload } = useList("get_materials");
  const [name, setName] = useState("");
  const [unit, setUnit] = useState("kv.m");
  const [opening, setOpening] = useState("");
  const [receiving, setReceiving] = useState<{ id: number; quantity: string } | null>(null);
  const adding = useSingleFlight();
  const receipt = useSingleFlight();
  const remove = useDeleteDialog({
    command: "delete_material",
    title: "Materialni o'chirish",
    message: "Rostdan ham ushbu materialni o'chirmoqchimisiz?",
    reload,
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // The refusal already stands under the field.
    const reading = readAmount(opening, { fraction: true });
    if (reading.kind === "refused") return;
    const initialQuantity = reading.kind === "empty" ? 0 : reading.value;
    void adding.run(async () => {
      try {
        await RpcClient("create_material", { name, unit, initialQuantity });
      } catch (error) {
        window.alert(`Xato: ${String(error)}`);
        return;
      }
      setName("");
      setOpening("");
      await reload();
    });
  };

  const receive = () =>
    receipt.run(async () => {
      if (!receiving) return;
      const reading = readAmount(receiving.quantity, { fraction: true });
      // Empty, zero and refused quantities send nothing.
      if (reading.kind !== "number" || !(reading.value > 0)) return;
      const quantity = reading.value;
      try {
        await RpcClient("add_inventory_stock", { materialId: receiving.id, quantity });
      } catch (error) {
        window.alert(`Xato: ${String(error)}`);
        return;
      }
      setReceiving(null);
      await reload();
    });

  return (
    <div className="space-y-6">
      <h2 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
        <Package className="h-6 w-6 text-indigo-600 dark:text-indigo-400" />
        Ombor (Materiallar)
      </h2>
      <form
        onSubmit={submit}
        className="rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-700 dark:bg-slate-800"
      >
        <h3 className="mb-4 font-bold text-slate-900 dark:text-white">Yangi material qo'shish</h3>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-[2fr_1fr_1fr_auto] md:items-end">
          <label className="block">
            <span className={label}>Material nomi</span>
            <Input required value={name} onChange={(e) => setName(e.target.value)} placeholder="Masalan: Banner (qalin)" skin="panel" className="w-full" />
          </label>
          <label className="block">
            <span className={label}>O'lchov birligi</span>
            <Select value={unit} onChange={(e) => setUnit(e.target.value)} skin="panel" className="w-full">
              {units.map((u) => (
                <option key={u.value} value={u.value}>
                  {u.label}
                </option>
              ))}
            </Select>
          </label>
          <label className="block">
            <span className={label}>Qoldiq ({unit})</span>
            <AmountField fraction value={opening} onChange={setOpening} placeholder="0" skin="panel" inputClassName="w-full" />
          </label>
          <Button
            type="submit"
            disabled={adding.busy}
            className="flex items-center justify-center gap-2 rounded-xl px-5 py-2 font-semibold disabled:cursor-wait disabled:opacity-60"
          >
            <Plus className="h-4 w-4" />
            Qo'shish
          </Button>
        </div>
      </form>
      <WindowedTable
        label="Materiallar"
        rows={materials}
        rowKey={(m) => m.id}
        actionsLast
        empty="Omborda hozircha materiallar yo'q. Yuqoridan yangi material qo'shing."
        columns={[
          { header: "ID", className: "whitespace-nowrap px-3 py-3 font-mono text-xs text-slate-600 dark:text-slate-400", cell: (m) => `#${m.id}` },
          { header: "Material nomi", className: "min-w-[8rem] max-w-[24rem] px-3 py-3 font-medium", cell: (m) => <ClampedText text={m.name} /> },
          {
            header: "Birligi",
            className: "px-3 py-3",
            cell: (m) => (
              // A box of its own: the clamped text inside is a block, beside which an inline badge is drawn as a thin bar.
              <span className="inline-block max-w-full rounded-md bg-slate-100 px-2 py-0.5 text-xs font-semibold text-slate-600 dark:bg-slate-700 dark:text-slate-300">
                <ClampedText text={m.unit} lines={1} />
              </span>
            ),
          },
          {
            header: "Ombordagi qoldiq",
            className: "whitespace-nowrap px-3 py-3 font-semibold",
            testId: "stock",
            cell: (m) => `${String(m.stock)} ${m.unit}`,
          },
          {
            header: "Amallar",
            // As wide as the open receipt field, so opening it moves no other column.
            headerClassName: "w-[12.5rem]",
            className: "whitespace-nowrap px-3 py-3",
            cell: (m) =>
              receiving?.id === m.id ? (
                <div className="flex items-center gap-1">
                  <AmountField
                    fraction
                    autoFocus
                    ariaLabel="Kirim miqdori"
                    value={receiving.quantity}
                    onChange={(quantity) => setReceiving({ id: m.id, quantity })}
                    onEnter={() => void receive()}
                    skin="panel"
                    inputClassName="w-24"
                  />
                  <Button
                    variant="success"
                    type="button"
                    aria-label="Kirim"
                    disabled={receipt.busy}
                    onClick={receive}
                    className="rounded-lg p-2 disabled:cursor-wait disabled:opacity-60"
                  >
                    <Plus className="h-4 w-4" />
                  </Button>
                  <Button
                    variant="plain"
                    type="button"
                    aria-label="Yopish"
                    onClick={() => setReceiving(null)}
                    className="rounded-lg p-2 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-700 dark:text-slate-400"
                  >
                    <X className="h-4 w-4" />
                  </Button>
                </div>
              ) : (
                <div className="flex items-center gap-2">
                  <Button
                    variant="plain"
                    type="button"
                    onClick={() => setReceiving({ id: m.id, quantity: "" })}
                    className="rounded-lg bg-emerald-50 px-3 py-1.5 text-xs font-semibold text-emerald-700 hover:bg-emerald-100 dark:bg-emerald-900/30 dark:text-emerald-300"
                  >
                    Kirim qilish
                  </Button>
                  {remove.button(m.id)}
                </div>
              ),
          },
        ]}
      />
      {remove.element}
    </div>
  );
}
