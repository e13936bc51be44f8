// The dealer desk's cart: free-text goods priced in so'm, dollar prices
// turned into whole so'm at the rate of the moment they enter the cart.

import { mergeLine, readEntry } from "../../desk/cart";
import { amountValue } from "../../lib/amount";
import type { CommandArgs } from "../../lib/commands";
import { lineAmount } from "../../lib/orderTotal";
import type { OrderExtrasValue } from "../../desk/OrderExtras";

export type CurrencyCode = "UZS" | "USD";

export interface DealerCartLine {
  custom_name: string;
  /** So'm per unit, after conversion for a dollar price. */
  price: number;
  quantity: number;
  unit: string;
  /** The dollar price as typed, for lines entered in dollars; shown only, never sent. */
  usd_price?: number;
}

/** The entry fields as typed (number fields give "" when empty). */
export interface DealerEntry {
  name: string;
  price: string;
  quantity: string;
  unit: string;
}

/**
 * A typed price in so'm. A dollar price times the rate is rounded to whole
 * so'm by the order lines' rule (half away from zero): the service takes whole
 * so'm only, and the day's rates carry decimals.
 */
export function toSoum(price: number, currency: CurrencyCode, rate: number): number {
  return currency === "USD" ? lineAmount(price, rate) : price;
}

/**
 * Puts an entry into the cart, or returns null when it may not go in (no
 * name, no price or one below 0, a quantity not above 0). A line with the
 * same name, the same so'm price and the same unit takes the quantity, so a
 * dollar price merges only at the rate it was first converted at.
 */
export function addDealerLine(
  cart: DealerCartLine[],
  entry: DealerEntry,
  currency: CurrencyCode,
  rate: number,
): DealerCartLine[] | null {
  // Dollars come with cents; so'm prices are whole.
  const read = readEntry(entry.name, entry.price, entry.quantity, currency === "USD");
  if (read === null) return null;
  const typed = read.price;
  const line: DealerCartLine = {
    custom_name: entry.name,
    price: toSoum(typed, currency, rate),
    quantity: read.quantity,
    unit: entry.unit,
  };
  if (currency === "USD") line.usd_price = typed;
  return mergeLine(cart, line, (a, b) => a.custom_name === b.custom_name);
}

const decimal = (text: string) => amountValue(text, { fraction: true });

/** What the line-total field shows: price x quantity while both read as numbers, else nothing. */
export function lineTotalText(price: string, quantity: string): string {
  const p = decimal(price);
  const q = decimal(quantity);
  if (p === null || q === null) return "";
  const total = p * q;
  return Number.isFinite(total) ? String(total) : "";
}

/**
 * The price that a line total typed with this quantity sets, or null when it
 * changes nothing (the total or the quantity empty, the quantity not above 0).
 */
export function priceFromLineTotal(total: string, quantity: string): string | null {
  const t = decimal(total);
  const q = decimal(quantity);
  if (t === null || q === null || !(q > 0)) return null;
  return String(t / q);
}

/** A line total as the user typed it, with the price and quantity it was typed against. */
export interface TypedTotal {
  text: string;
  price: string;
  quantity: string;
}

/**
 * The line-total field's text. While neither price nor quantity has changed
 * since the user typed a total, the typed text stays (1 typed with quantity 49
 * would otherwise come back as 0.9999999999999999 under the cursor).
 */
export function shownLineTotal(price: string, quantity: string, typed: TypedTotal | null): string {
  if (typed && typed.price === price && typed.quantity === quantity) return typed.text;
  return lineTotalText(price, quantity);
}

/** The create_dealer_order arguments; the currency is the one selected now. */
export function dealerOrderArguments(
  customerId: string,
  cart: DealerCartLine[],
  currency: CurrencyCode,
  extras: OrderExtrasValue,
): CommandArgs<"create_dealer_order"> {
  return {
    customerId: Number.parseInt(customerId, 10),
    items: cart.map((line) => ({ custom_name: line.custom_name, quantity: line.quantity, price: line.price, unit: line.unit })),
    currency,
    deadline: extras.deadline === "" ? null : extras.deadline,
    designerId: extras.designerId === "" ? null : Number.parseInt(extras.designerId, 10),
    taskDescription: extras.task === "" ? null : extras.task,
  };
}
