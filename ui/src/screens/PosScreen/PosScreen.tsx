import { ShoppingCart } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { ActiveOrdersList, posAmounts } from "../../desk/ActiveOrdersList";
import { cartTotal, mergeLine, sameService, type CartLine } from "../../desk/cart";
import { CartTable, CartTotal } from "../../desk/CartTable";
import { CustomerPicker, posPickerTexts } from "../../desk/CustomerPicker";
import { CustomerQuickAdd, posQuickAddTexts } from "../../desk/CustomerQuickAdd";
import { ItemEntry } from "../../desk/ItemEntry";
import { emptyExtras, OrderExtras } from "../../desk/OrderExtras";
import { initialPanel, PaymentPanel } from "../../desk/PaymentPanel";
import { emptyTerms, PaymentTerms } from "../../desk/PaymentTerms";
import { createAndAssign, orderArguments } from "../../desk/saveOrder";
import { useDeskData } from "../../desk/useDeskData";
import { useLiveReload } from "../../desk/useLiveReload";
import { rowIcons, RowButton, useOrderActions, WorkflowRowButtons } from "../../desk/useOrderActions";
import { useToast } from "../../desk/useToast";
import { SaveOrderButton } from "../../desk/SaveOrderButton";
import type { OrderDetail } from "../../lib/records";
import { RpcClient } from "../../lib/RpcClient";
import { ContractPrint } from "../../print/ContractPrint";
import { afterPayment, afterSave, fromDetail, type ContractPrintData } from "../../print/contractData";
import { PrintBlock, printSoon } from "../../print/PrintBlock";
import type { ScreenProps } from "../../shell/ScreenArea";

/** The point-of-sale desk: walk-in orders, the active list and the payment panel. */
export function PosScreen({ user }: ScreenProps) {
  const data = useDeskData();
  const { load, reloadActive } = data;
  const toast = useToast();
  const [customerId, setCustomerId] = useState("");
  const [search, setSearch] = useState("");
  const [quickAddOpen, setQuickAddOpen] = useState(false);
  const [cart, setCart] = useState<CartLine[]>([]);
  const [extras, setExtras] = useState(emptyExtras);
  const [terms, setTerms] = useState(emptyTerms);
  const [panel, setPanel] = useState(initialPanel);
  const [printData, setPrintData] = useState<ContractPrintData | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    void load();
  }, [load]);
  const liveReload = useCallback(() => void reloadActive(), [reloadActive]);
  useLiveReload(liveReload);

  const actions = useOrderActions({ printers: data.printers, reloadActive, reloadAll: load, showToast: toast.show });

  const save = async () => {
    if (saving) return;
    if (customerId === "") return toast.show("Iltimos, mijozni tanlang!");
    if (cart.length === 0) return toast.show("Savatcha bo'sh! Xizmat qo'shing.");
    setSaving(true);
    let id: number;
    try {
      id = await createAndAssign("create_order", orderArguments(customerId, cart, extras, terms), extras.designerId);
    } catch (error) {
      toast.show(`Xatolik: ${String(error)}`);
      return;
    } finally {
      setSaving(false);
    }
    const total = cartTotal(cart);
    toast.show("Buyurtma yaratildi va ishga tushdi!", id);
    setPrintData(afterSave(id, customerId, cart));
    // The service takes whole so'm; a fractional total written out would lose its point to the digit filter.
    setPanel((p) => ({ ...p, orderNumber: String(id), amount: String(Math.round(total)) }));
    setCart([]);
    setCustomerId("");
    setSearch("");
    setExtras(emptyExtras);
    setTerms(emptyTerms);
    void reloadActive();
  };

  const printFromList = async (orderId: number) => {
    try {
      const detail = await RpcClient<OrderDetail>("get_order_by_id", { orderId });
      setPrintData(fromDetail(detail));
      printSoon();
    } catch (error) {
      window.alert(`Xatolik: ${String(error)}`);
    }
  };

  const paid = (orderId: number, amount: number) => {
    const row = data.activeOrders.find((o) => o.id === orderId);
    if (row) {
      setPrintData(afterPayment(row, amount, data.customers));
      printSoon();
    }
    setPanel((p) => ({ ...p, orderNumber: "", amount: "" }));
    void reloadActive();
  };

  return (
    <div className="grid gap-4 xl:grid-cols-[minmax(0,1fr)_350px] xl:gap-6">
      <div className="min-w-0 space-y-4 xl:space-y-6">
        <section className="rounded-2xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-800 dark:bg-slate-900 md:p-5">
          <h2 className="mb-4 flex items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
            <ShoppingCart className="h-5 w-5 text-indigo-600 dark:text-indigo-400" />
            Yangi Buyurtma
          </h2>
          <div className="space-y-4">
            <CustomerPicker
              customers={data.customers}
              selectedId={customerId}
              onSelect={setCustomerId}
              search={search}
              onSearch={setSearch}
              texts={posPickerTexts}
              onAdd={() => setQuickAddOpen(true)}
            />
            <ItemEntry
              services={data.services}
              onLine={(line) => setCart((c) => mergeLine(c, line, sameService))}
              onServiceCreated={() => void load()}
            />
            <CartTable cart={cart} onRemove={(i) => setCart((c) => c.filter((_, j) => j !== i))} />
            <OrderExtras value={extras} onChange={setExtras} designers={data.designers} />
            <PaymentTerms value={terms} onChange={setTerms} />
            <div className="flex flex-col items-stretch gap-3 sm:flex-row sm:items-center sm:justify-between">
              <CartTotal cart={cart} />
              <SaveOrderButton onSave={() => void save()} disabled={cart.length === 0 || customerId === "" || saving} />
            </div>
          </div>
        </section>

        <ActiveOrdersList
          heading="Faol Buyurtmalar"
          orders={data.activeOrders}
          amounts={posAmounts}
          actions={(row) => (
            <>
              <RowButton title="Shartnomani Pechat Qilish" icon={rowIcons.print} tone="slate" onClick={() => void printFromList(row.id)} />
              <RowButton title="Tahrirlash" icon={rowIcons.edit} tone="indigo" onClick={() => actions.edit(row.id)} />
              <WorkflowRowButtons row={row} role={user.role} actions={actions} />
            </>
          )}
        />
      </div>

      <div className="min-w-0 xl:self-start">
        <PaymentPanel value={panel} onChange={setPanel} onPaid={paid} showToast={toast.show} />
      </div>

      <CustomerQuickAdd
        show={quickAddOpen}
        texts={posQuickAddTexts}
        onClose={() => setQuickAddOpen(false)}
        onCreated={async (id) => {
          await load();
          setCustomerId(String(id));
          setQuickAddOpen(false);
        }}
      />
      {actions.dialogs}
      {toast.element}
      {printData && (
        <PrintBlock>
          <ContractPrint data={printData} customers={data.customers} variant="pos" />
        </PrintBlock>
      )}
    </div>
  );
}
