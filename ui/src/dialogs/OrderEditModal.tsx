import { useEffect, useRef, useState } from "react";
import type { Customer, OrderDetail, OrderItem } from "../lib/records";
import { AmountField } from "../components/AmountField";
import { DeadlineField } from "../components/DeadlineField";
import { useSingleFlight } from "../components/useSingleFlight";
import { amountValue } from "../lib/amount";
import { RpcClient } from "../lib/RpcClient";
import { DialogActions } from "./DialogActions";
import { DialogFrame } from "./DialogFrame";
import { Backdrop } from "./Backdrop";
import { Input, Select, TextArea, fieldLook } from "../components/Field";

interface OrderEditModalProps {
  orderId: number;
  onClose: () => void;
  /** The desk then hides the dialog and reloads its active list. */
  onSaved: () => void;
}

/** What the item's quantity and price fields hold as typed. */
interface ItemTexts {
  quantity: string;
  price: string;
}

const itemTexts = (items: OrderItem[]): ItemTexts[] => items.map((item) => ({ quantity: String(item.quantity), price: String(item.price) }));

/** A field's text as a number: an emptied field gives 0, a refused one null. */
function fieldNumber(text: string, fraction: boolean): number | null {
  return text.trim() === "" ? 0 : amountValue(text, { fraction });
}

/**
 * Edits an order's customer, deadline, task and item lines in place. The
 * order is loaded afresh at each opening; a failed load closes the dialog.
 */
export function OrderEditModal({ orderId, onClose, onSaved }: OrderEditModalProps) {
  const [loading, setLoading] = useState(true);
  const [order, setOrder] = useState<OrderDetail | null>(null);
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [texts, setTexts] = useState<ItemTexts[]>([]);
  // Some parts of the deadline typed and not all: named under the field, nothing is sent.
  const [deadlineIncomplete, setDeadlineIncomplete] = useState(false);
  const flight = useSingleFlight();

  // Another order shows "Yuklanmoqda..." from the first frame it is asked for.
  const [loadingFor, setLoadingFor] = useState(orderId);
  if (loadingFor !== orderId) {
    setLoadingFor(orderId);
    setLoading(true);
  }
  // onClose is the desk's, a new function on each desk render: the load reads the latest without reloading the order.
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    let current = true;
    Promise.all([RpcClient("get_order_by_id", { orderId }), RpcClient("get_customers")])
      .then(([detail, list]) => {
        if (!current) return;
        setOrder(detail);
        setTexts(itemTexts(detail.items ?? []));
        setCustomers(list);
      })
      .catch((error) => {
        if (!current) return;
        window.alert(`Xatolik: ${String(error)}`);
        close.current();
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [orderId]);

  if (loading || !order) {
    return (
      <Backdrop layer="dialog" className="bg-slate-900/60">
        {loading && <p className="text-lg font-semibold text-white">Yuklanmoqda...</p>}
      </Backdrop>
    );
  }

  const change = (patch: Partial<OrderDetail>) => setOrder({ ...order, ...patch });
  const changeItem = (index: number, patch: Partial<OrderItem>) =>
    change({ items: order.items.map((item, i) => (i === index ? { ...item, ...patch } : item)) });
  // The text stays as typed; the item takes its number once it reads as one.
  const typeItem = (index: number, key: keyof ItemTexts, text: string) => {
    setTexts((all) => all.map((t, i) => (i === index ? { ...t, [key]: text } : t)));
    const value = fieldNumber(text, key === "quantity");
    if (value !== null) changeItem(index, { [key]: value });
  };
  const refused = texts.some((t) => fieldNumber(t.quantity, true) === null || fieldNumber(t.price, false) === null);

  const save = () =>
    flight.run(async () => {
      // A refused quantity, price or deadline is named under its field; nothing is sent.
      if (refused || deadlineIncomplete) return;
      try {
        await RpcClient("update_order", {
          orderId: order.id,
          customerId: order.customer_id,
          items: order.items,
          deadline: order.deadline ?? null,
          designerId: order.designer_id ?? null,
          taskDescription: order.task_description ?? null,
        });
      } catch (error) {
        window.alert(`Xatolik: ${String(error)}`);
        return;
      }
      onSaved();
    });

  const label = "mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200";

  return (
    <DialogFrame
      titleId="order-edit-title"
      title={`Buyurtmani O'zgartirish #${orderId}`}
      onClose={onClose}
      panelClassName="max-h-[90vh] max-w-2xl overflow-y-auto"
    >
      <div className="space-y-4">
        <label className="block">
          <span className={label}>Mijoz</span>
          <Select
            value={String(order.customer_id)}
            onChange={(e) => change({ customer_id: Number(e.target.value) })}
            className="w-full"
          >
            {customers.map((c) => (
              <option key={c.id} value={String(c.id)}>
                {c.name}
              </option>
            ))}
          </Select>
        </label>
        <label className="block">
          <span className={label}>Muddat</span>
          <DeadlineField
            value={order.deadline ?? ""}
            incomplete={deadlineIncomplete}
            onChange={(deadline, incomplete) => {
              change({ deadline });
              setDeadlineIncomplete(incomplete);
            }}
            inputClassName={`w-full ${fieldLook()}`}
            ariaLabel="Muddat"
          />
        </label>
        <label className="block">
          <span className={label}>Izoh / Topshiriq</span>
          <TextArea
            rows={3}
            value={order.task_description ?? ""}
            onChange={(e) => change({ task_description: e.target.value })}
            className="w-full"
          />
        </label>
        <div>
          <span className={label}>Xizmatlar</span>
          <div className="space-y-2" data-testid="edit-items">
            {order.items.map((item, i) => (
              <div key={item.id ?? i} className="flex items-start gap-2">
                <Input
                  type="text"
                  aria-label="Xizmat nomi"
                  value={item.custom_name || item.service_name || ""}
                  onChange={(e) => changeItem(i, { custom_name: e.target.value })}
                  className="min-w-0 flex-1"
                />
                <AmountField
                  ariaLabel="Miqdor"
                  fraction
                  value={texts[i]?.quantity ?? ""}
                  onChange={(text) => typeItem(i, "quantity", text)}
                  className="w-24 shrink-0"
                  inputClassName="w-full"
                />
                <AmountField
                  ariaLabel="Narx"
                  value={texts[i]?.price ?? ""}
                  onChange={(text) => typeItem(i, "price", text)}
                  className="w-36 shrink-0"
                  inputClassName="w-full"
                />
              </div>
            ))}
          </div>
        </div>
      </div>
      <DialogActions onCancel={onClose} onConfirm={() => void save()} confirmLabel="Saqlash" disabled={flight.busy} className="mt-6 flex gap-3" />
    </DialogFrame>
  );
}
