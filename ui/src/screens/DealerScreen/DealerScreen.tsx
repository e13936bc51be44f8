import { Building2 } from "lucide-react";
import { useRef, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { ActiveOrdersList, companyAmounts, type AmountColumns } from "../../desk/ActiveOrdersList";
import { DeskCard } from "../../desk/DeskCard";
import { CartTotal } from "../../desk/CartTable";
import { companyPickerTexts, NO_COMPANY_MESSAGE } from "../../desk/companyDesk";
import { CustomerPicker } from "../../desk/CustomerPicker";
import { CustomerQuickAdd, type QuickAddTexts } from "../../desk/CustomerQuickAdd";
import { AmountField } from "../../components/AmountField";
import { OrderExtras } from "../../desk/OrderExtras";
import { useDeskData } from "../../desk/useDeskData";
import { useDeskOrder } from "../../desk/useDeskOrder";
import { useDeskPrint } from "../../desk/useDeskPrint";
import { useQuickAdd } from "../../desk/useQuickAdd";
import { useOrderActions, WorkflowRowButtons } from "../../desk/useOrderActions";
import { rowDebt, useRowPayment } from "../../desk/useRowPayment";
import { useToast } from "../../desk/useToast";
import { SaveOrderButton } from "../../desk/SaveOrderButton";
import { amountValue } from "../../lib/amount";
import { fetchUsdRate, FALLBACK_USD_RATE } from "../../lib/rateFeed";
import { settings } from "../../lib/settings";
import { afterSave } from "../../print/contractData";
import { DealerContractPrint } from "../../print/DealerContractPrint";
import { PrintBlock } from "../../print/PrintBlock";
import type { ScreenProps } from "../../shell/ScreenArea";
import { DealerCart } from "./DealerCart";
import { addDealerLine, dealerOrderArguments, type CurrencyCode, type DealerCartLine, type DealerEntry } from "./dealerCart";
import { DealerItemEntry } from "./DealerItemEntry";
import { Button } from "../../components/Button";

const quickAddTexts: QuickAddTexts = {
  heading: "Yangi Mijoz",
  nameLabel: "Ism yoki Tashkilot nomi",
  phoneLabel: "Telefon raqam",
};

// Dollar prices became so'm in the cart, so every row's amounts are so'm; a
// dollar order is marked beside its status instead.
const dealerAmounts: AmountColumns = {
  ...companyAmounts,
  statusMark: (row) => (row.currency === "USD" ? "USD" : null),
};

const switchButton = (active: boolean) =>
  `rounded-lg px-3 py-1.5 text-sm font-semibold ${
    active ? "bg-indigo-600 text-white shadow" : "text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800"
  }`;

/**
 * The dealer desk: free-text goods priced in so'm or in dollars (converted at
 * the rate when they enter the cart), orders saved in the currency selected at
 * save, payments per row, the short contract for receipts.
 */
export function DealerScreen({ user }: ScreenProps) {
  const data = useDeskData();
  const { load, reloadActive } = data;
  const toast = useToast();
  const form = useDeskOrder<DealerCartLine>();
  const [currency, setCurrency] = useState<CurrencyCode>("UZS");
  const [rate, setRate] = useState(FALLBACK_USD_RATE);
  const [rateText, setRateText] = useState(String(FALLBACK_USD_RATE));
  // Until the feed answers, and after it failed, the rate is the fallback.
  const [rateIsFallback, setRateIsFallback] = useState(true);
  const rateEdited = useRef(false);
  const quickAdd = useQuickAdd(load, form.setCustomerId);
  const print = useDeskPrint(data.activeOrders, data.customers);

  useEffectAfterPaint(() => {
    void load();
  }, [load]);

  // Once per opening, beside the loading. A rate the user typed meanwhile is kept.
  useEffectAfterPaint(() => {
    const request = new AbortController();
    void fetchUsdRate(settings.rateFeedUrl, request.signal).then((feed) => {
      if (request.signal.aborted || rateEdited.current) return;
      setRate(feed.rate);
      setRateText(String(feed.rate));
      setRateIsFallback(feed.fallback);
    });
    return () => request.abort();
  }, []);

  const actions = useOrderActions({
    printers: data.printers,
    reloadActive,
    reloadAll: load,
    showError: toast.fail,
    quickAddFailure: "toast",
  });
  const payment = useRowPayment({ printReceipt: print.printReceipt, reloadActive, showError: toast.fail });

  // The field keeps what is typed; the rate follows it while it reads as a number, an emptied field giving 0.
  const typeRate = (text: string) => {
    rateEdited.current = true;
    setRateText(text);
    setRateIsFallback(false);
    if (text.trim() === "") setRate(0);
    else {
      const typed = amountValue(text, { fraction: true });
      if (typed !== null) setRate(typed);
    }
  };

  const addLine = (entry: DealerEntry): boolean => {
    const next = addDealerLine(form.cart, entry, currency, rate);
    if (next === null) return false;
    form.setCart(next);
    return true;
  };

  const save = () =>
    form.save({
      command: "create_dealer_order",
      args: (customerId, cart, extras) => dealerOrderArguments(customerId, cart, currency, extras),
      noCustomerMessage: NO_COMPANY_MESSAGE,
      savedMessage: "Diler buyurtmasi yaratildi va ishga tushdi!",
      toast: toast.api,
      onSaved: (id, customerId, cart) => {
        print.setPrintData(afterSave(id, customerId, cart));
        void reloadActive();
      },
    });

  return (
    <div className="min-w-0 space-y-4 lg:space-y-6">
      <DeskCard
        icon={Building2}
        title="Diller Buyurtmalari"
        subtitle="Dilerlar uchun maxsus tovarlar va hisob-kitoblar"
        aside={
          <div className="flex gap-1 rounded-xl bg-slate-100 p-1 dark:bg-slate-800" role="group" aria-label="Valyuta">
            <Button variant="plain" type="button" aria-pressed={currency === "UZS"} onClick={() => setCurrency("UZS")} className={switchButton(currency === "UZS")}>
              So'm
            </Button>
            <Button variant="plain" type="button" aria-pressed={currency === "USD"} onClick={() => setCurrency("USD")} className={switchButton(currency === "USD")}>
              USD ($)
            </Button>
          </div>
        }
      >
        {currency === "USD" && (
          <label className="flex flex-wrap items-center gap-3 rounded-xl bg-amber-50 px-3 py-2 text-sm font-medium text-amber-800 dark:bg-amber-900/20 dark:text-amber-200">
            Dollor kursi (1$ uchun):
            <AmountField ariaLabel="Dollor kursi" fraction value={rateText} suffix="so'm" onChange={typeRate} className="w-44" inputClassName="w-full" />
            {/* The warning's line is kept whether it shows or not, so the form below never moves when the rate is typed or the feed answers. */}
            <span className="block min-h-4 basis-full text-xs font-semibold leading-4 text-rose-700 dark:text-rose-300">
              {rateIsFallback && <span data-testid="rate-fallback">Zaxira kurs: bugungi kurs olinmadi, tekshiring</span>}
            </span>
          </label>
        )}
        <CustomerPicker
          customers={data.customers}
          focusRequest={form.pickerFocus}
          selectedId={form.customerId}
          onSelect={form.setCustomerId}
          search={form.search}
          onSearch={form.setSearch}
          texts={companyPickerTexts}
          onAdd={quickAdd.open}
          addStyle="button"
        />
        <DealerItemEntry currency={currency} rate={rate} onAdd={addLine} />
        <DealerCart cart={form.cart} onRemove={(i) => form.setCart((c) => c.filter((_, j) => j !== i))}>
          <OrderExtras value={form.extras} onChange={form.setExtras} designers={data.designers} />
          <div className="flex flex-col items-stretch gap-3 sm:flex-row sm:items-center sm:justify-between">
            <CartTotal cart={form.cart} />
            <SaveOrderButton onSave={() => void save()} disabled={form.saving} />
          </div>
        </DealerCart>
      </DeskCard>

      <ActiveOrdersList
        heading="Faol Buyurtmalar (Diller)"
        orders={data.activeOrders}
        amounts={dealerAmounts}
        actions={(row) => (
          <>
            {rowDebt(row) > 0 && (
              <Button
                variant="success"
                type="button"
                onClick={() => payment.open(row)}
                className="rounded-lg px-2 py-1 text-xs font-semibold"
              >
                To'lov
              </Button>
            )}
            <WorkflowRowButtons row={row} role={user.role} actions={actions} />
          </>
        )}
      />

      <CustomerQuickAdd
        show={quickAdd.show}
        texts={quickAddTexts}
        withCustomerType
        onFailed={toast.fail}
        onClose={quickAdd.close}
        onCreated={quickAdd.onCreated}
      />
      {actions.dialogs}
      {payment.dialog}
      {toast.element}
      {print.printData && (
        <PrintBlock>
          <DealerContractPrint data={print.printData} customers={data.customers} />
        </PrintBlock>
      )}
    </div>
  );
}
