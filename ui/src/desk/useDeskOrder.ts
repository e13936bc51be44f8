import { useState } from "react";
import { DEADLINE_INCOMPLETE } from "../components/DeadlineField";
import { useSingleFlight } from "../components/useSingleFlight";
import { emptyExtras, type OrderExtrasValue } from "./OrderExtras";
import type { CommandArgs } from "../lib/commands";
import { createAndAssign, type CreateOrderCommand } from "./saveOrder";
import type { Toast } from "./useToast";

export interface SaveOrderOptions<L, C extends CreateOrderCommand> {
  /** The create command: create_order, create_corporate_order or create_dealer_order. */
  command: C;
  args: (customerId: string, cart: L[], extras: OrderExtrasValue) => CommandArgs<C>;
  /** The toast when no customer is selected. */
  noCustomerMessage: string;
  /** The toast after a save, shown with the new id. */
  savedMessage: string;
  /** The result card: the saved order, or why nothing was saved. */
  toast: Toast;
  /** Why the desk's own fields cannot be sent, or "": then nothing is sent and the text is shown. */
  problem?: () => string;
  /** Runs after the save, before the form is emptied: the desk's print data, its own resets and the reload. */
  onSaved: (id: number, customerId: string, cart: L[]) => void;
}

/**
 * The new-order form every desk shares: customer, search text, cart lines,
 * deadline, designer and task, and the save that creates the order and then
 * assigns it. A save runs once at a time: a second click while the first is
 * on its way is ignored, so one click never makes two orders.
 */
export function useDeskOrder<L>() {
  const [customerId, setCustomerId] = useState("");
  const [search, setSearch] = useState("");
  const [cart, setCart] = useState<L[]>([]);
  const [extras, setExtras] = useState(emptyExtras);
  const [pickerFocus, setPickerFocus] = useState(0);
  const flight = useSingleFlight();

  const save = <C extends CreateOrderCommand>(o: SaveOrderOptions<L, C>) =>
    flight.run(async () => {
      if (customerId === "") return o.toast.fail(o.noCustomerMessage);
      if (cart.length === 0) return o.toast.fail("Savatcha bo'sh! Xizmat qo'shing.");
      if (extras.deadlineIncomplete) return o.toast.fail(DEADLINE_INCOMPLETE);
      const problem = o.problem?.() ?? "";
      if (problem !== "") return o.toast.fail(problem);
      let id: number;
      try {
        id = await createAndAssign(o.command, o.args(customerId, cart, extras), extras.designerId);
      } catch (error) {
        o.toast.fail(`Xatolik: ${String(error)}`);
        return;
      }
      o.toast.show(o.savedMessage, id);
      o.onSaved(id, customerId, cart);
      setCart([]);
      setCustomerId("");
      setSearch("");
      setExtras(emptyExtras);
      // The save button is disabled by the emptied cart and drops the keyboard.
      setPickerFocus((n) => n + 1);
    });

  return { customerId, setCustomerId, search, setSearch, cart, setCart, extras, setExtras, saving: flight.busy, save, pickerFocus };
}
