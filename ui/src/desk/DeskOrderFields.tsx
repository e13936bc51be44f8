import { mergeLine, sameService, type CartLine } from "./cart";
import { CartTable, CartTotal } from "./CartTable";
import { CustomerPicker, type CustomerPickerTexts } from "./CustomerPicker";
import { ItemEntry } from "./ItemEntry";
import { OrderExtras } from "./OrderExtras";
import { PaymentTerms, type PaymentTermsValue } from "./PaymentTerms";
import { SaveOrderButton } from "./SaveOrderButton";
import type { DeskData } from "./useDeskData";
import type { useDeskOrder } from "./useDeskOrder";

interface DeskOrderFieldsProps {
  data: DeskData;
  form: ReturnType<typeof useDeskOrder<CartLine>>;
  pickerTexts: CustomerPickerTexts;
  onAddCustomer: () => void;
  /** The cart's unit column (the corporate desk). */
  showUnit?: boolean;
  terms: PaymentTermsValue;
  onTerms: (terms: PaymentTermsValue) => void;
  onSave: () => void;
}

/** The so'm desks' new-order fields in order: customer, line entry, cart, extras, payment terms, then the total and the save. */
export function DeskOrderFields({ data, form, pickerTexts, onAddCustomer, showUnit, terms, onTerms, onSave }: DeskOrderFieldsProps) {
  return (
    <>
      <CustomerPicker
        customers={data.customers}
        focusRequest={form.pickerFocus}
        selectedId={form.customerId}
        onSelect={form.setCustomerId}
        search={form.search}
        onSearch={form.setSearch}
        texts={pickerTexts}
        onAdd={onAddCustomer}
      />
      <ItemEntry
        services={data.services}
        onLine={(line) => form.setCart((c) => mergeLine(c, line, sameService))}
        onServiceCreated={() => void data.load()}
      />
      <CartTable cart={form.cart} showUnit={showUnit} onRemove={(i) => form.setCart((c) => c.filter((_, j) => j !== i))} />
      <OrderExtras value={form.extras} onChange={form.setExtras} designers={data.designers} />
      <PaymentTerms value={terms} onChange={onTerms} />
      <div className="flex flex-col items-stretch gap-3 sm:flex-row sm:items-center sm:justify-between">
        <CartTotal cart={form.cart} />
        <SaveOrderButton onSave={onSave} disabled={form.cart.length === 0 || form.customerId === "" || form.saving} />
      </div>
    </>
  );
}
