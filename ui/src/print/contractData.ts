// The record that fills the print block, and its three fillings at the desks.

import { parseTimestamp } from "../lib/dates";
import { orderTotal } from "../lib/orderTotal";
import type { Customer, OrderDetail, OrderSummary } from "../lib/records";

export interface PrintItem {
  name?: string | null;
  custom_name?: string | null;
  service_name?: string | null;
  quantity: number;
  price: number;
  unit?: string | null;
}

export interface ContractPrintData {
  id: number;
  /** An id, or empty text when no customer matched. */
  customer_id: number | string;
  created_at: string;
  total_amount: number;
  paid_amount: number;
  debt_amount: number;
  items: PrintItem[];
}

/** A freshly saved order: its total by the order-total rule, and what was paid at creation (nothing unless told). */
export function afterSave(
  id: number,
  customerId: string,
  lines: PrintItem[],
  paid = 0,
  now: Date = new Date(),
): ContractPrintData {
  const total = orderTotal(lines);
  return {
    id,
    customer_id: customerId,
    created_at: now.toISOString(),
    total_amount: total,
    paid_amount: paid,
    debt_amount: total - paid,
    items: lines,
  };
}

/** An order printed from the list: the detail as the service returned it. */
export function fromDetail(detail: OrderDetail): ContractPrintData {
  return {
    id: detail.id,
    customer_id: detail.customer_id,
    created_at: detail.created_at,
    total_amount: detail.total_amount,
    paid_amount: detail.paid_amount,
    debt_amount: detail.debt_amount,
    items: detail.items,
  };
}

/**
 * A payment receipt: the row's amounts after the payment, no item lines. The
 * row carries only the customer's name, so the customer is the first loaded
 * one of that name.
 */
export function afterPayment(row: OrderSummary, amount: number, customers: Customer[]): ContractPrintData {
  const customer = customers.find((c) => c.name === row.customer_name);
  return {
    id: row.id,
    customer_id: customer ? customer.id : "",
    created_at: row.created_at,
    total_amount: row.total_amount,
    paid_amount: (row.paid_amount ?? 0) + amount,
    debt_amount: (row.debt_amount ?? 0) - amount,
    items: [],
  };
}

/** The printed title of an item line: its own name, else the service's, else `name`. */
export function itemTitle(item: PrintItem): string {
  return item.custom_name || item.service_name || item.name || "";
}

/** The customer of the print: the loaded one whose id, as text, equals customer_id as text. */
export function printedCustomer(data: ContractPrintData, customers: Customer[]): Customer | undefined {
  const id = String(data.customer_id);
  const customer = customers.find((c) => String(c.id) === id);
  return customer && { ...customer, name: printedName(customer.name) };
}

/** The longest customer name a contract prints whole, in characters. */
export const PRINTED_NAME_MAX = 300;

/**
 * A customer name as a contract prints it: whole up to PRINTED_NAME_MAX
 * characters, else cut there with "…". A sheet holds a name of that length
 * legibly twice over; a longer one would be drawn too small to read.
 */
export function printedName(name: string): string {
  const chars = Array.from(name);
  return chars.length <= PRINTED_NAME_MAX ? name : `${chars.slice(0, PRINTED_NAME_MAX).join("")}…`;
}

export const UZBEK_MONTHS = [
  "Yanvar",
  "Fevral",
  "Mart",
  "Aprel",
  "May",
  "Iyun",
  "Iyul",
  "Avgust",
  "Sentabr",
  "Oktabr",
  "Noyabr",
  "Dekabr",
] as const;

/** `"5" Yanvar 2027-yil`: the local date of created_at, the day without a leading zero. */
export function contractDate(createdAt: string): string {
  const date = parseTimestamp(createdAt);
  if (Number.isNaN(date.getTime())) return "";
  return `"${date.getDate()}" ${UZBEK_MONTHS[date.getMonth()]} ${date.getFullYear()}-yil`;
}
