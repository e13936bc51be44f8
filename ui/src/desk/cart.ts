// The cart of the order desks: lines kept in the page in the order added.

import { amountProblem, amountValue } from "../lib/amount";
import type { MeasureUnit } from "../lib/records";

export interface CartLine {
  service_id: number;
  name: string;
  price: number;
  quantity: number;
  unit: MeasureUnit | string;
}

/**
 * Adds a line: one with the same key (the service or the goods name), exactly
 * the same price and the same unit takes the new quantity; otherwise the line
 * goes to the end. Returns a new list.
 */
export function mergeLine<L extends { price: number; quantity: number; unit: string }>(
  cart: L[],
  line: L,
  sameGoods: (a: L, b: L) => boolean,
): L[] {
  const at = cart.findIndex((c) => sameGoods(c, line) && c.price === line.price && c.unit === line.unit);
  if (at < 0) return [...cart, line];
  return cart.map((c, i) => (i === at ? { ...c, quantity: c.quantity + line.quantity } : c));
}

export const sameService = (a: CartLine, b: CartLine) => a.service_id === b.service_id;

/**
 * The price and quantity of an entry that may go into the cart: a name, a
 * price that reads as a number (a fraction only where allowed) and a
 * quantity above 0. Null when it may not; the fields name what they refuse.
 */
export function readEntry(
  name: string,
  price: string,
  quantity: string,
  priceFraction = false,
): { price: number; quantity: number } | null {
  if (name === "") return null;
  const p = amountValue(price, { fraction: priceFraction });
  const q = amountValue(quantity, { fraction: true });
  if (p === null || q === null || !(q > 0)) return null;
  return { price: p, quantity: q };
}

export const QUANTITY_NOT_POSITIVE = "Miqdor 0 dan katta bo'lishi kerak";

/**
 * What the quantity field says after an add it stopped: "" when the quantity
 * is above 0, or when the field already names its own problem.
 */
export function quantityRefusal(quantity: string): string {
  if (amountProblem(quantity, { fraction: true }) !== "") return "";
  const q = amountValue(quantity, { fraction: true });
  return q !== null && q > 0 ? "" : QUANTITY_NOT_POSITIVE;
}
