// Records the pages receive from the command service, in their JSON form.

/** The signed-in user: the login reply as received; the shell relies on id, username and role. */
export interface User {
  id: number;
  username: string;
  role: string;
  base_salary?: number;
  telegram_id?: string | null;
  company_id?: string | null;
  [key: string]: unknown;
}

export interface RpcRequest {
  command: string;
  payload?: unknown;
  companyId: string;
}

export interface RpcReply<T = unknown> {
  success?: boolean;
  data?: T;
  error?: string;
}

export interface Customer {
  id: number;
  name: string;
  phone: string;
  address: string | null;
  notes: string | null;
}

export interface Service {
  id: number;
  name: string;
  price: number;
}

export interface Material {
  id: number;
  name: string;
  unit: string;
  stock: number;
}

/** A row of get_active_orders; deadline is the counter's text as typed, null when unset. */
export interface OrderSummary {
  id: number;
  customer_name: string;
  total_amount: number;
  paid_amount: number;
  debt_amount: number;
  status: string;
  created_at: string;
  designer_id: number | null;
  task_description: string | null;
  deadline?: string | null;
}

export type FlowDirection = "kirim" | "chiqim";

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
