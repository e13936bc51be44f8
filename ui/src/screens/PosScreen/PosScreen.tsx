import { ShoppingCart } from "lucide-react";
import { useCallback, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { ActiveOrdersList, posAmounts } from "../../desk/ActiveOrdersList";
import type { CartLine } from "../../desk/cart";
import { posPickerTexts } from "../../desk/CustomerPicker";
import { CustomerQuickAdd, posQuickAddTexts } from "../../desk/CustomerQuickAdd";
import { DeskCard } from "../../desk/DeskCard";
import { DeskOrderFields } from "../../desk/DeskOrderFields";
import { initialPanel, PaymentPanel } from "../../desk/PaymentPanel";
import { emptyTerms } from "../../desk/PaymentTerms";
import { orderArguments, termsProblem } from "../../desk/saveOrder";
import { useDeskData } from "../../desk/useDeskData";
import { useDeskOrder } from "../../desk/useDeskOrder";
import { useDeskPrint } from "../../desk/useDeskPrint";
import { useLiveReload } from "../../desk/useLiveReload";
import { rowIcons, RowButton, useOrderActions, WorkflowRowButtons } from "../../desk/useOrderActions";
import { useQuickAdd } from "../../desk/useQuickAdd";
import { useToast } from "../../desk/useToast";
import { amountValue } from "../../lib/amount";
import { orderTotal } from "../../lib/orderTotal";
import { ContractPrint } from "../../print/ContractPrint";
import { afterSave } from "../../print/contractData";
import { PrintBlock } from "../../print/PrintBlock";
import type { ScreenProps } from "../../shell/ScreenArea";

/** The point-of-sale desk: walk-in orders, the active list and the payment panel. */
export function PosScreen({ user }: ScreenProps) {
  const data = useDeskData();
  const { load, reloadActive } = data;
  const toast = useToast();
  const form = useDeskOrder<CartLine>();
  const quickAdd = useQuickAdd(load, form.setCustomerId);
  const [terms, setTerms] = useState(emptyTerms);
  const [panel, setPanel] = useState(initialPanel);
  const print = useDeskPrint(data.activeOrders, data.customers);

  useEffectAfterPaint(() => {
    void load();
  }, [load]);
  const liveReload = useCallback(() => void reloadActive(), [reloadActive]);
  useLiveReload(liveReload);

  const actions = useOrderActions({ printers: data.printers, reloadActive, reloadAll: load, showError: toast.fail });

  const save = () =>
    form.save({
      command: "create_order",
      args: (customerId, cart, extras) => orderArguments(customerId, cart, extras, terms),
      noCustomerMessage: "Iltimos, mijozni tanlang!",
      savedMessage: "Buyurtma yaratildi va ishga tushdi!",
      toast: toast.api,
      problem: () => termsProblem(terms, orderTotal(form.cart)),
      onSaved: (id, customerId, cart) => {
        const paid = amountValue(terms.initialPayment) ?? 0;
        const debt = orderTotal(cart) - paid;
        print.setPrintData(afterSave(id, customerId, cart, paid));
        // What is still owed, as the service stored it; nothing when the order is paid up.
        setPanel((p) => ({ ...p, orderNumber: String(id), amount: debt > 0 ? String(debt) : "" }));
        setTerms(emptyTerms);
        void reloadActive();
      },
    });

  const paid = (orderId: number, amount: number) => {
    print.printReceipt(orderId, amount);
    setPanel((p) => ({ ...p, orderNumber: "", amount: "" }));
    void reloadActive();
  };

  // The payment panel stands at the card's right (narrower below 1280 px, so
  // the card keeps room for its fields); the active list runs under both.
  return (
    <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_240px] xl:grid-cols-[minmax(0,1fr)_350px] xl:gap-6">
      <div className="min-w-0 space-y-4 xl:space-y-6">
        <DeskCard icon={ShoppingCart} title="Yangi Buyurtma">
          <DeskOrderFields
            data={data}
            form={form}
            pickerTexts={posPickerTexts}
            onAddCustomer={quickAdd.open}
            terms={terms}
            onTerms={setTerms}
            onSave={() => void save()}
          />
        </DeskCard>
      </div>

      <div className="min-w-0 lg:col-start-2 lg:row-start-1 lg:self-start">
        <PaymentPanel value={panel} onChange={setPanel} onPaid={paid} showError={toast.fail} />
      </div>

      {/* Under the card and the payment panel both, so every column of a row fits at the desk's width. */}
      <div className="min-w-0 lg:col-span-2">
        <ActiveOrdersList
          heading="Faol Buyurtmalar"
          orders={data.activeOrders}
          amounts={posAmounts}
          actions={(row) => (
            <>
              <RowButton title="Shartnomani Pechat Qilish" icon={rowIcons.print} tone="slate" onClick={() => void print.printFromList(row.id)} />
              <RowButton title="Tahrirlash" icon={rowIcons.edit} tone="indigo" onClick={() => actions.edit(row.id)} />
              <WorkflowRowButtons row={row} role={user.role} actions={actions} />
            </>
          )}
        />
      </div>

      <CustomerQuickAdd show={quickAdd.show} texts={posQuickAddTexts} onClose={quickAdd.close} onCreated={quickAdd.onCreated} />
      {actions.dialogs}
      {toast.element}
      {print.printData && (
        <PrintBlock>
          <ContractPrint data={print.printData} customers={data.customers} variant="pos" />
        </PrintBlock>
      )}
    </div>
  );
}
