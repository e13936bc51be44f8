// The result records the screens read, in their JSON form (snake_case keys, null for an absent value).
// tests/record_types/record_types.test.mjs holds each against the back end's record of its name
// (src/records/records.h): the same keys in the same order, types that take what the back end
// writes. `@remoteOnly` marks a key that only the shop's remote command service sends.

import type { FlowDirection as Flow, OrderPaymentType as Terms } from "./vocabulary";

export interface Customer {
  id: number;
  name: string;
  phone: string;
  address?: string | null;
  notes?: string | null;
}

export interface Service {
  id: number;
  name: string;
  price: number;
}

export interface OrderItem {
  id: number;
  service_id: number;
  service_name: string;
  quantity: number;
  price: number;
  unit?: string | null;
  custom_name?: string | null;
  /**
   * Only some command services fill it; the desktop's items carry service_name and custom_name.
   * @remoteOnly
   */
  name?: string | null;
}

export interface OrderSummary {
  id: number;
  customer_name: string;
  total_amount: number;
  paid_amount?: number | null;
  debt_amount?: number | null;
  status: string;
  created_at: string;
  designer_id?: number | null;
  task_description?: string | null;
  deadline?: string | null;
  currency?: string | null;
}

export interface OrderDetail {
  id: number;
  customer_id: number;
  customer_name: string;
  customer_phone: string;
  total_amount: number;
  paid_amount: number;
  debt_amount: number;
  status: string;
  deadline?: string | null;
  designer_id?: number | null;
  task_description?: string | null;
  payment_type?: string | null;
  debt_deadline?: string | null;
  created_at: string;
  items: OrderItem[];
}

export const MEASURE_UNITS = ["dona", "kg", "rulon", "komplekt", "kv.m", "litr"] as const;
export type MeasureUnit = (typeof MEASURE_UNITS)[number];

/** The terms the desks offer: cash or credit. */
export type OrderPaymentType = typeof Terms.cash | typeof Terms.credit;

export interface Material {
  id: number;
  name: string;
  unit: string;
  stock: number;
}

export type FlowDirection = (typeof Flow)[keyof typeof Flow];

export interface Expense {
  id: number;
  amount: number;
  reason: string;
  type: string;
  user_id: number | null;
  created_at: string;
}

export interface Debt {
  id: number;
  order_id: number;
  customer_name: string;
  customer_phone: string;
  amount: number;
  deadline: string | null;
  created_at: string;
  status: string;
  notes: string | null;
}
