import { Check, MapPin, Pencil, Phone, Search, UserPlus, Users, X } from "lucide-react";
import { ClampedText } from "../../components/ClampedText";
import { useDeferredValue, useMemo, useState, type FormEvent } from "react";
import { useDeleteDialog } from "../../components/useDeleteDialog";
import { useList } from "../../components/useList";
import { useSingleFlight } from "../../components/useSingleFlight";
import { WindowedTable } from "../../components/WindowedTable";
import { RpcClient } from "../../lib/RpcClient";
import type { Customer } from "../../lib/records";
import { Button } from "../../components/Button";
import { Input } from "../../components/Field";

interface CustomerForm {
  name: string;
  phone: string;
  address: string;
  notes: string;
}

const emptyForm: CustomerForm = { name: "", phone: "", address: "", notes: "" };

interface SearchEntry {
  customer: Customer;
  id: string;
  name: string;
}

/** The texts the search compares, made once per loaded list rather than on every keystroke. */
export function searchIndex(customers: Customer[]): SearchEntry[] {
  return customers.map((customer) => ({ customer, id: String(customer.id), name: (customer.name ?? "").toLowerCase() }));
}

/**
 * The customers whose id as text, name ignoring case, or phone as typed
 * contains the search, in the order given.
 */
export function filterCustomers(index: SearchEntry[], search: string): Customer[] {
  const lower = search.toLowerCase();
  return index
    .filter((e) => e.id.includes(search) || e.name.includes(lower) || (e.customer.phone ?? "").includes(search))
    .map((e) => e.customer);
}

const label = "mb-1 block text-xs font-semibold text-slate-600 dark:text-slate-300";

export function CustomersScreen() {
  const { rows: customers, reload } = useList("get_customers");
  const [form, setForm] = useState<CustomerForm>(emptyForm);
  const [editingId, setEditingId] = useState<number | null>(null);
  const [search, setSearch] = useState("");
  const { busy, run } = useSingleFlight();
  const remove = useDeleteDialog({
    command: "delete_customer",
    title: "Mijozni o'chirish",
    message: "Haqiqatan ham bu mijozni o'chirmoqchimisiz?",
    reload,
  });

  // The search texts are made on the first keystroke, not while the list is first shown.
  const index = useMemo(() => {
    let made: SearchEntry[] | null = null;
    return () => (made ??= searchIndex(customers));
  }, [customers]);
  // The typed character is drawn first; the list follows the search a moment later.
  const listed = useDeferredValue(search);
  const shown = useMemo(() => (listed === "" ? customers : filterCustomers(index(), listed)), [customers, index, listed]);
  const field = (key: keyof CustomerForm) => (value: string) => setForm((current) => ({ ...current, [key]: value }));

  const leaveEditing = () => {
    setEditingId(null);
    setForm(emptyForm);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      try {
        if (editingId !== null) await RpcClient("update_customer", { id: editingId, ...form });
        else await RpcClient("create_customer", { ...form });
      } catch (error) {
        console.error(error);
        window.alert(`Xato: ${String(error)}`);
        return;
      }
      leaveEditing();
      await reload();
    });
  };

  const edit = (customer: Customer) => {
    setForm({
      name: customer.name ?? "",
      phone: customer.phone ?? "",
      address: customer.address ?? "",
      notes: customer.notes ?? "",
    });
    setEditingId(customer.id);
    window.scrollTo({ top: 0, behavior: "smooth" });
  };

  const editing = editingId !== null;

  return (
    <div className="space-y-6">
      <div className="flex flex-col gap-3 sm:flex-row sm:items-center sm:justify-between">
        <h2 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
          <Users className="h-6 w-6 text-indigo-600 dark:text-indigo-400" />
          Mijozlar bazasi
        </h2>
        <label className="relative block sm:w-80">
          <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-500 dark:text-slate-400" />
          <Input
            type="search"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            placeholder="Qidirish (ID, Ism, Tel)..."
            skin="panel"
            className="w-full pl-9"
          />
        </label>
      </div>

      <form
        onSubmit={submit}
        data-editing={editing ? "true" : undefined}
        className={`rounded-2xl border p-5 shadow-sm ${
          editing
            ? "border-amber-300 bg-amber-50 dark:border-amber-700 dark:bg-amber-900/20"
            : "border-slate-200 bg-white dark:border-slate-700 dark:bg-slate-800"
        }`}
      >
        <div className="mb-4 flex items-center justify-between">
          <h3 className="font-bold text-slate-900 dark:text-white">
            {editing ? "Mijoz ma'lumotlarini tahrirlash" : "Yangi mijoz qo'shish"}
          </h3>
          {editing && (
            <Button
              variant="plain"
              type="button"
              onClick={leaveEditing}
              aria-label="Bekor qilish"
              className="rounded-lg p-1.5 text-slate-500 hover:bg-slate-200 dark:hover:bg-slate-700 dark:text-slate-400"
            >
              <X className="h-5 w-5" />
            </Button>
          )}
        </div>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-[1fr_1fr_1fr_1fr_auto] xl:items-end">
          <label className="block">
            <span className={label}>Ism / Tashkilot</span>
            <Input required value={form.name} onChange={(e) => field("name")(e.target.value)} placeholder="Masalan: Aziz" skin="panel" className="w-full" />
          </label>
          <label className="block">
            <span className={label}>Telefon</span>
            <Input required value={form.phone} onChange={(e) => field("phone")(e.target.value)} placeholder="+998..." skin="panel" className="w-full" />
          </label>
          <label className="block">
            <span className={label}>Manzil (ixtiyoriy)</span>
            <Input value={form.address} onChange={(e) => field("address")(e.target.value)} placeholder="Shahar, Tuman..." skin="panel" className="w-full" />
          </label>
          <label className="block">
            <span className={label}>Qo'shimcha</span>
            <Input value={form.notes} onChange={(e) => field("notes")(e.target.value)} placeholder="Mijoz haqida ma'lumot..." skin="panel" className="w-full" />
          </label>
          <Button
            type="submit"
            disabled={busy}
            className="flex items-center justify-center gap-2 rounded-xl px-5 py-2 font-semibold disabled:cursor-wait disabled:opacity-60"
          >
            {editing ? <Check className="h-4 w-4" /> : <UserPlus className="h-4 w-4" />}
            {editing ? "Saqlash" : "Qo'shish"}
          </Button>
        </div>
      </form>

      <WindowedTable
        label="Mijozlar"
        rows={shown}
        rowKey={(c) => c.id}
        actionsLast
        rowClassName={(c) => (c.id === editingId ? "bg-amber-50 dark:bg-amber-900/20" : "")}
        empty={
          <span className="flex flex-col items-center gap-2">
            <Search className="h-6 w-6" />
            Hech qanday mijoz topilmadi.
          </span>
        }
        columns={[
          { header: "ID", className: "whitespace-nowrap px-3 py-3 font-mono text-xs text-slate-600 dark:text-slate-400", cell: (c) => `#${c.id}` },
          {
            header: "Ism / Tashkilot",
            className: "min-w-[8rem] max-w-[18rem] px-3 py-3",
            cell: (c) => (
              <>
                <ClampedText as="div" text={c.name} className="font-bold text-slate-900 dark:text-white" />
                {c.notes ? <ClampedText as="div" lines={1} text={c.notes} className="text-xs text-slate-500 dark:text-slate-400" /> : null}
              </>
            ),
          },
          {
            header: "Telefon",
            className: "min-w-[10rem] max-w-[12rem] px-3 py-3",
            cell: (c) => (
              <span className="flex items-center gap-1.5">
                <Phone className="h-3.5 w-3.5 shrink-0 text-slate-500 dark:text-slate-400" />
                <ClampedText text={c.phone} />
              </span>
            ),
          },
          {
            header: "Manzil",
            className: "max-w-[16rem] px-3 py-3",
            cell: (c) =>
              c.address ? (
                <span className="flex items-center gap-1.5">
                  <MapPin className="h-3.5 w-3.5 shrink-0 text-slate-500 dark:text-slate-400" />
                  <ClampedText text={c.address} />
                </span>
              ) : (
                <span className="italic text-slate-500 dark:text-slate-400">Ko'rsatilmagan</span>
              ),
          },
          {
            header: "Amallar",
            className: "whitespace-nowrap px-3 py-3",
            cell: (c) => (
              <div className="flex gap-2">
                <Button
                  variant="plain"
                  type="button"
                  title="Tahrirlash"
                  aria-label="Tahrirlash"
                  data-active={c.id === editingId ? "true" : undefined}
                  onClick={() => edit(c)}
                  className={`rounded-lg p-2 ${
                    c.id === editingId
                      ? "bg-amber-500 text-white"
                      : "text-amber-600 hover:bg-amber-50 dark:text-amber-400 dark:hover:bg-amber-900/30"
                  }`}
                >
                  <Pencil className="h-4 w-4" />
                </Button>
                {remove.button(c.id)}
              </div>
            ),
          },
        ]}
      />
      {remove.element}
    </div>
  );
}
