import { amountProblem, amountValue } from "../lib/amount";
import type { CommandArgs } from "../lib/commands";
import { RpcClient } from "../lib/RpcClient";
import { OrderPaymentType } from "../lib/vocabulary";
import type { CartLine } from "./cart";
import type { OrderExtrasValue } from "./OrderExtras";
import { DEBT_DEADLINE_INCOMPLETE, type PaymentTermsValue } from "./PaymentTerms";

const orNull = (text: string) => (text === "" ? null : text);

/** The create_order arguments (also create_corporate_order's); empty optional texts go as null. */
export function orderArguments(customerId: string, cart: CartLine[], extras: OrderExtrasValue, terms: PaymentTermsValue): CommandArgs<"create_order"> {
  return {
    customerId: Number.parseInt(customerId, 10),
    items: cart.map((line) => ({
      service_id: line.service_id,
      quantity: line.quantity,
      price: line.price,
      unit: line.unit || "dona",
    })),
    deadline: orNull(extras.deadline),
    designerId: extras.designerId === "" ? null : Number.parseInt(extras.designerId, 10),
    taskDescription: orNull(extras.task),
    paymentType: terms.kind,
    debtDeadline: orNull(terms.debtDeadline),
    initialPayment: amountValue(terms.initialPayment) ?? 0,
  };
}

export const INITIAL_OVER_TOTAL = "Boshlang'ich to'lov buyurtma summasidan oshib ketmasligi kerak!";

/**
 * Why the payment terms cannot be sent ("" when they can): a partly typed debt
 * deadline, an initial payment that does not read as whole so'm, or one above
 * the cart's total. The service stores any amount and a larger one would leave
 * a debt below zero; the amount is sent whatever the payment kind, so it is
 * checked whatever the kind.
 */
export function termsProblem(terms: PaymentTermsValue, total: number): string {
  // Hidden again under "naqd", a partly typed date is dropped (it sends null), not refused.
  if (terms.kind === OrderPaymentType.credit && terms.debtDeadlineIncomplete) return DEBT_DEADLINE_INCOMPLETE;
  const problem = amountProblem(terms.initialPayment);
  if (problem !== "") return `Boshlang'ich to'lov: ${problem}`;
  return (amountValue(terms.initialPayment) ?? 0) > total ? INITIAL_OVER_TOTAL : "";
}

/**
 * Creates the order with `command`, then, when a designer is chosen, assigns
 * it, strictly one after the other. Resolves with the new id; a failure of
 * either rejects (the order then may already exist).
 */
export type CreateOrderCommand = "create_order" | "create_corporate_order" | "create_dealer_order";

export async function createAndAssign<C extends CreateOrderCommand>(command: C, args: CommandArgs<C>, designerId: string): Promise<number> {
  const id = await RpcClient(command, args);
  if (designerId !== "") {
    await RpcClient("assign_to_designer", { orderId: id, designerId: Number.parseInt(designerId, 10) });
  }
  return id;
}
