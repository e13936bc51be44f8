import { Plus } from "lucide-react";
import { AmountField } from "../../components/AmountField";
import { ClampedText } from "../../components/ClampedText";
import { useState, type FormEvent } from "react";
import { useDeleteDialog } from "../../components/useDeleteDialog";
import { useList } from "../../components/useList";
import { useSingleFlight } from "../../components/useSingleFlight";
import { WindowedTable } from "../../components/WindowedTable";
import { amountValue } from "../../lib/amount";
import { RpcClient } from "../../lib/RpcClient";
import { uzNumber } from "../../lib/uzFormat";
import { Button } from "../../components/Button";
import { Input } from "../../components/Field";

const label = "mb-1 block text-xs font-semibold text-slate-600 dark:text-slate-300";

export function ServicesScreen() {
  const { rows: services, reload } = useList("get_services");
  const [name, setName] = useState("");
  const [price, setPrice] = useState("");
  const { busy, run } = useSingleFlight();
  const remove = useDeleteDialog({
    command: "delete_service",
    title: "Xizmatni o'chirish",
    message: "Rostdan ham ushbu xizmatni o'chirmoqchimisiz?",
    reload,
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    // Required, in whole so'm; a refused text is named under the field.
    const sum = amountValue(price);
    if (sum === null) return;
    void run(async () => {
      try {
        await RpcClient("create_service", { name, price: sum });
      } catch (error) {
        console.error(error);
        window.alert(`Xatolik: ${String(error)}`);
        return;
      }
      setName("");
      setPrice("");
      await reload();
    });
  };

  return (
    <div className="space-y-6">
      <h2 className="text-2xl font-bold text-slate-900 dark:text-white">Xizmatlar (Narxlar)</h2>
      <form
        onSubmit={submit}
        className="grid grid-cols-1 gap-3 rounded-2xl border border-slate-200 bg-white p-5 shadow-sm dark:border-slate-700 dark:bg-slate-800 md:grid-cols-[2fr_1fr_auto] md:items-end"
      >
        <label className="block">
          <span className={label}>Xizmat nomi</span>
          <Input required value={name} onChange={(e) => setName(e.target.value)} placeholder="Masalan: Banner (m²)" skin="panel" className="w-full" />
        </label>
        <label className="block">
          <span className={label}>Narxi (so'm)</span>
          <AmountField required value={price} onChange={setPrice} placeholder="50000" skin="panel" inputClassName="w-full" />
        </label>
        <Button
          type="submit"
          disabled={busy}
          className="flex items-center justify-center gap-2 rounded-xl px-5 py-2 font-semibold disabled:cursor-wait disabled:opacity-60"
        >
          <Plus className="h-4 w-4" />
          Qo'shish
        </Button>
      </form>
      <WindowedTable
        label="Xizmatlar"
        rows={services}
        rowKey={(s) => s.id}
        actionsLast
        empty="Xizmatlar topilmadi."
        columns={[
          { header: "Xizmat nomi", className: "min-w-[8rem] max-w-[28rem] px-3 py-3 font-medium", cell: (s) => <ClampedText text={s.name} /> },
          {
            header: "Narxi",
            className: "whitespace-nowrap px-3 py-3 font-semibold text-indigo-600 dark:text-indigo-400",
            cell: (s) => `${uzNumber(Number(s.price))} so'm`,
          },
          { header: "Amal", className: "px-3 py-3", cell: (s) => remove.button(s.id) },
        ]}
      />
      {remove.element}
    </div>
  );
}
