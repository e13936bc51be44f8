import { Building2 } from "lucide-react";
import { useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { ActiveOrdersList, type AmountColumns } from "../../desk/ActiveOrdersList";
import { mergeLine, sameService, type CartLine } from "../../desk/cart";
import { CartTable, CartTotal } from "../../desk/CartTable";
import { companyPickerTexts, NO_COMPANY_MESSAGE } from "../../desk/companyDesk";
import { CustomerPicker } from "../../desk/CustomerPicker";
import { CustomerQuickAdd, type QuickAddTexts } from "../../desk/CustomerQuickAdd";
import { ItemEntry } from "../../desk/ItemEntry";
import { OrderExtras } from "../../desk/OrderExtras";
import { emptyTerms, PaymentTerms } from "../../desk/PaymentTerms";
import { orderArguments, termsProblem } from "../../desk/saveOrder";
import { useDeskData } from "../../desk/useDeskData";
import { useDeskOrder } from "../../desk/useDeskOrder";
import { useDeskPrint } from "../../desk/useDeskPrint";
import { useQuickAdd } from "../../desk/useQuickAdd";
import { rowIcons, RowButton, useOrderActions, WorkflowRowButtons } from "../../desk/useOrderActions";
import { rowDebt, useRowPayment } from "../../desk/useRowPayment";
import { useToast } from "../../desk/useToast";
import { SaveOrderButton } from "../../desk/SaveOrderButton";
import { grouped } from "../../lib/format";
import type { OrderSummary } from "../../lib/records";
import { amountValue } from "../../lib/amount";
import { useSingleFlight } from "../../components/useSingleFlight";
import { RpcClient } from "../../lib/RpcClient";
import { ContractPrint } from "../../print/ContractPrint";
import { afterSave } from "../../print/contractData";
import { PrintBlock } from "../../print/PrintBlock";
import type { ScreenProps } from "../../shell/ScreenArea";
import { APPROVAL_QUESTION, approvalArguments, canApprove } from "./approval";
import { orderTotal } from "../../lib/orderTotal";

const quickAddTexts: QuickAddTexts = {
  heading: "Yangi korxona qo'shish",
  nameLabel: "Korxona nomi",
  namePlaceholder: "Korxona ismini kiriting...",
};

// "Jami" without a currency word; paid and debt as at the point of sale.
const corporateAmounts: AmountColumns = {
  totalLabel: "Jami",
  total: (row) => grouped(row.total_amount),
  paid: (row) => grouped(row.paid_amount ?? 0),
  debt: (row) => grouped(row.debt_amount ?? 0),
};

const textButton = "rounded-lg px-2 py-1 text-xs font-semibold text-white disabled:cursor-not-allowed disabled:opacity-50";

/**
 * The corporate desk: orders for companies, payments against each row's debt,
 * and the administrator's approval of an order awaiting payment. No live
 * reload: the list changes through its own actions and on reopening.
 */
export function CorporateScreen({ user }: ScreenProps) {
  const data = useDeskData();
  const { load, reloadActive } = data;
  const toast = useToast();
  const form = useDeskOrder<CartLine>();
  const quickAdd = useQuickAdd(load, form.setCustomerId);
  const [terms, setTerms] = useState(emptyTerms);
  const print = useDeskPrint(data.activeOrders, data.customers);
  const approval = useSingleFlight();

  useEffectAfterPaint(() => {
    void load();
  }, [load]);

  const actions = useOrderActions({ printers: data.printers, reloadActive, reloadAll: load, showError: toast.fail });
  const payment = useRowPayment({ printReceipt: print.printReceipt, reloadActive, showError: toast.fail });

  const save = () =>
    form.save({
      command: "create_corporate_order",
      args: (customerId, cart, extras) => orderArguments(customerId, cart, extras, terms),
      noCustomerMessage: NO_COMPANY_MESSAGE,
      savedMessage: "Yuridik buyurtma yaratildi va ishga tushdi!",
      toast: toast.api,
      problem: () => termsProblem(terms, orderTotal(form.cart)),
      onSaved: (id, customerId, cart) => {
        print.setPrintData(afterSave(id, customerId, cart, amountValue(terms.initialPayment) ?? 0));
        setTerms(emptyTerms);
        void reloadActive();
      },
    });

  const approve = (row: OrderSummary) =>
    approval.run(async () => {
      if (!window.confirm(APPROVAL_QUESTION)) return;
      try {
        await RpcClient("process_corporate_payment", approvalArguments(row));
        void reloadActive();
        toast.show("Buyurtma tasdiqlandi va qarz yopildi!");
      } catch (error) {
        toast.fail(`Xato: ${String(error)}`);
      }
    });

  return (
    <div className="min-w-0 space-y-4 lg:space-y-6">
      <section className="rounded-2xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-800 dark:bg-slate-900 md:p-5">
        <div className="mb-4">
          <h2 className="flex items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
            <Building2 className="h-5 w-5 text-indigo-600 dark:text-indigo-400" />
            Yuridik Buyurtmalar
          </h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">To'g'ridan-to'g'ri ishga tushuvchi (avanssiz) xizmatlar</p>
        </div>
        <div className="space-y-4">
          <CustomerPicker
            customers={data.customers}
            focusRequest={form.pickerFocus}
            selectedId={form.customerId}
            onSelect={form.setCustomerId}
            search={form.search}
            onSearch={form.setSearch}
            texts={companyPickerTexts}
            onAdd={quickAdd.open}
          />
          <ItemEntry
            services={data.services}
            onLine={(line) => form.setCart((c) => mergeLine(c, line, sameService))}
            onServiceCreated={() => void load()}
          />
          <CartTable cart={form.cart} showUnit onRemove={(i) => form.setCart((c) => c.filter((_, j) => j !== i))} />
          <OrderExtras value={form.extras} onChange={form.setExtras} designers={data.designers} />
          <PaymentTerms value={terms} onChange={setTerms} />
          <div className="flex flex-col items-stretch gap-3 sm:flex-row sm:items-center sm:justify-between">
            <CartTotal cart={form.cart} />
            <SaveOrderButton onSave={() => void save()} disabled={form.cart.length === 0 || form.customerId === "" || form.saving} />
          </div>
        </div>
      </section>

      <ActiveOrdersList
        heading="Faol Buyurtmalar (Yuridik)"
        orders={data.activeOrders}
        amounts={corporateAmounts}
        actions={(row) => (
          <>
            <RowButton title="Shartnomani Pechat Qilish" icon={rowIcons.print} tone="slate" onClick={() => void print.printFromList(row.id)} />
            <RowButton title="Tahrirlash" icon={rowIcons.edit} tone="indigo" onClick={() => actions.edit(row.id)} />
            {rowDebt(row) > 0 && (
              <button type="button" onClick={() => payment.open(row)} className={`${textButton} bg-emerald-700 hover:bg-emerald-800`}>
                To'lov
              </button>
            )}
            {canApprove(row.status, user.role) && (
              <button
                type="button"
                title="To'lovni avtomatik yopish va ishga tushirish"
                disabled={approval.busy}
                onClick={() => void approve(row)}
                className={`${textButton} bg-indigo-600 hover:bg-indigo-700`}
              >
                Tasdiqlash
              </button>
            )}
            <WorkflowRowButtons row={row} role={user.role} actions={actions} />
          </>
        )}
      />

      <CustomerQuickAdd show={quickAdd.show} texts={quickAddTexts} onClose={quickAdd.close} onCreated={quickAdd.onCreated} />
      {actions.dialogs}
      {payment.dialog}
      {toast.element}
      {print.printData && (
        <PrintBlock>
          <ContractPrint data={print.printData} customers={data.customers} variant="corporate" />
        </PrintBlock>
      )}
    </div>
  );
}
