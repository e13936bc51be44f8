import { Building2 } from "lucide-react";
import { useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { ActiveOrdersList, companyAmounts } from "../../desk/ActiveOrdersList";
import type { CartLine } from "../../desk/cart";
import { companyPickerTexts, NO_COMPANY_MESSAGE } from "../../desk/companyDesk";
import { CustomerQuickAdd, type QuickAddTexts } from "../../desk/CustomerQuickAdd";
import { DeskCard } from "../../desk/DeskCard";
import { DeskOrderFields } from "../../desk/DeskOrderFields";
import { emptyTerms } from "../../desk/PaymentTerms";
import { orderArguments, termsProblem } from "../../desk/saveOrder";
import { useDeskData } from "../../desk/useDeskData";
import { useDeskOrder } from "../../desk/useDeskOrder";
import { useDeskPrint } from "../../desk/useDeskPrint";
import { useQuickAdd } from "../../desk/useQuickAdd";
import { rowIcons, RowButton, useOrderActions, WorkflowRowButtons } from "../../desk/useOrderActions";
import { rowDebt, useRowPayment } from "../../desk/useRowPayment";
import { useToast } from "../../desk/useToast";
import type { OrderSummary } from "../../lib/records";
import { amountValue } from "../../lib/amount";
import { useSingleFlight } from "../../components/useSingleFlight";
import { RpcClient } from "../../lib/RpcClient";
import { ContractPrint } from "../../print/ContractPrint";
import { afterSave } from "../../print/contractData";
import { PrintBlock } from "../../print/PrintBlock";
import type { ScreenProps } from "../../shell/ScreenArea";
import { APPROVAL_QUESTION, approvalArguments, canApprove } from "./approval";
import { Button } from "../../components/Button";
import { orderTotal } from "../../lib/orderTotal";

const quickAddTexts: QuickAddTexts = {
  heading: "Yangi korxona qo'shish",
  nameLabel: "Korxona nomi",
  namePlaceholder: "Korxona ismini kiriting...",
};

const textButton = "rounded-lg px-2 py-1 text-xs font-semibold disabled:cursor-not-allowed disabled:opacity-50";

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
      <DeskCard icon={Building2} title="Yuridik Buyurtmalar" subtitle="To'g'ridan-to'g'ri ishga tushuvchi (avanssiz) xizmatlar">
        <DeskOrderFields
          data={data}
          form={form}
          pickerTexts={companyPickerTexts}
          onAddCustomer={quickAdd.open}
          showUnit
          terms={terms}
          onTerms={setTerms}
          onSave={() => void save()}
        />
      </DeskCard>

      <ActiveOrdersList
        heading="Faol Buyurtmalar (Yuridik)"
        orders={data.activeOrders}
        amounts={companyAmounts}
        actions={(row) => (
          <>
            <RowButton title="Shartnomani Pechat Qilish" icon={rowIcons.print} tone="slate" onClick={() => void print.printFromList(row.id)} />
            <RowButton title="Tahrirlash" icon={rowIcons.edit} tone="indigo" onClick={() => actions.edit(row.id)} />
            {rowDebt(row) > 0 && (
              <Button variant="success" type="button" onClick={() => payment.open(row)} className={textButton}>
                To'lov
              </Button>
            )}
            {canApprove(row.status, user.role) && (
              <Button
                variant="primary"
                type="button"
                title="To'lovni avtomatik yopish va ishga tushirish"
                disabled={approval.busy}
                onClick={() => void approve(row)}
                className={textButton}
              >
                Tasdiqlash
              </Button>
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
