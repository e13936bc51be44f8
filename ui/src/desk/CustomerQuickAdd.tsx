import { UserPlus } from "lucide-react";
import { useState } from "react";
import { useSingleFlight } from "../components/useSingleFlight";
import type { CommandArgs } from "../lib/commands";
import { RpcClient } from "../lib/RpcClient";
import { DialogActions } from "../dialogs/DialogActions";
import { DialogFrame } from "../dialogs/DialogFrame";
import { Input, Select } from "../components/Field";

export interface QuickAddTexts {
  heading: string;
  nameLabel: string;
  namePlaceholder?: string;
  /** "Telefon raqami" unless told otherwise. */
  phoneLabel?: string;
}

export type CustomerType = "jismoniy" | "yuridik";

export const posQuickAddTexts: QuickAddTexts = {
  heading: "Yangi mijoz qo'shish",
  nameLabel: "Ism / Tashkilot nomi",
  namePlaceholder: "Mijoz ismini kiriting...",
};

interface CustomerQuickAddProps {
  show: boolean;
  texts: QuickAddTexts;
  onClose: () => void;
  /** Runs after create_customer with the new id; the desk reloads (awaited) and selects it. */
  onCreated: (id: number) => Promise<void>;
  /**
   * The dealer desk's form: a close button, the customer type (sent as
   * customerType instead of address and notes) and "Qo'shish" always enabled.
   */
  withCustomerType?: boolean;
  /** Where a refusal is shown; the message box unless told otherwise. */
  onFailed?: (message: string) => void;
}

/**
 * Adds a customer from the desk. The typed texts outlive a cancel (kept for the
 * next opening) and are emptied only after a success.
 */
export function CustomerQuickAdd(props: CustomerQuickAddProps) {
  const { show, texts, onClose, onCreated, withCustomerType = false, onFailed = (m: string) => window.alert(m) } = props;
  const [name, setName] = useState("");
  const [phone, setPhone] = useState("");
  const [customerType, setCustomerType] = useState<CustomerType>("jismoniy");
  const flight = useSingleFlight();
  if (!show) return null;

  const add = () =>
    flight.run(async () => {
      if (name === "" || phone === "") return;
      try {
        const args: CommandArgs<"create_customer"> = withCustomerType ? { name, phone, customerType } : { name, phone, address: "", notes: "" };
        const id = await RpcClient("create_customer", args);
        await onCreated(id);
        setName("");
        setPhone("");
      } catch (error) {
        onFailed(`Xato: ${String(error)}`);
      }
    });


  return (
    <DialogFrame
      titleId="quick-add-title"
      title={texts.heading}
      icon={<UserPlus className="h-5 w-5" />}
      // The point-of-sale form closes only through its cancel button.
      onClose={withCustomerType ? onClose : undefined}
    >
      <label className="mb-3 block text-sm font-medium text-slate-700 dark:text-slate-200">
        {texts.nameLabel}
        <Input type="text" required value={name} placeholder={texts.namePlaceholder} onChange={(e) => setName(e.target.value)} className="mt-1 w-full" />
      </label>
      <label className={`${withCustomerType ? "mb-3" : "mb-6"} block text-sm font-medium text-slate-700 dark:text-slate-200`}>
        {texts.phoneLabel ?? "Telefon raqami"}
        <Input type="text" required value={phone} placeholder="+998..." onChange={(e) => setPhone(e.target.value)} className="mt-1 w-full" />
      </label>
      {withCustomerType && (
        <label className="mb-6 block text-sm font-medium text-slate-700 dark:text-slate-200">
          Mijoz Turi
          <Select value={customerType} onChange={(e) => setCustomerType(e.target.value as CustomerType)} className="mt-1 w-full">
            <option value="jismoniy">Jismoniy shaxs</option>
            <option value="yuridik">Yuridik shaxs / Diler</option>
          </Select>
        </label>
      )}
      <DialogActions onCancel={onClose} onConfirm={() => void add()} confirmLabel="Qo'shish" disabled={(!withCustomerType && (name === "" || phone === "")) || flight.busy} />
    </DialogFrame>
  );
}
