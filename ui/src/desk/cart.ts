// The cart of the order desks: lines kept in the page in the order added.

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

/** The sum of price x quantity over the lines, with no rounding or truncation. */
export function cartTotal(cart: { price: number; quantity: number }[]): number {
  return cart.reduce((sum, line) => sum + line.price * line.quantity, 0);
}

/**
 * Whether an entry may go into the cart: a name, a price that is a number not
 * below 0, and a quantity above 0.
 */
export function entryAcceptable(name: string, price: string, quantity: string): boolean {
  if (name === "" || price.trim() === "") return false;
  const p = Number(price);
  const q = Number(quantity);
  return Number.isFinite(p) && p >= 0 && q > 0;
}
