// Every command the pages can run: its argument object, with the keys as the
// pages send them, and the data of its reply. RpcClient takes its types from
// here, so a wrong command name, or a missing, misspelled or mistyped key, is
// a compile error. tests/command_map/command_map.test.mjs holds this map against the
// back end's command table: the same commands, the same keys in the same
// order, kinds that fit. `@remoteOnly` marks a command or a key that only the
// shop's remote command service knows; the local one refuses such a command
// and does not read such a key.

import type { AuditLog, Device, EmployeePayment, FinancialReport, PaymentSummary } from "./adminRecords";
import type { Customer, Debt, Expense, Material, OrderDetail, OrderSummary, Service } from "./records";
import type { User } from "./types";

/** No arguments: called without a payload. */
type None = Record<string, never>;

/** A desk's cart line; an edited order's items go as read, with their other fields. */
export interface CartItemArgs {
  service_id: number;
  quantity: number;
  price: number;
  unit?: string | null;
  custom_name?: string | null;
}

/** A dealer's cart line: named freely, priced in the order's currency. */
export interface DealerCartItemArgs {
  custom_name: string;
  quantity: number;
  price: number;
  unit?: string | null;
}

interface OrderArgs {
  customerId: number;
  items: CartItemArgs[];
  deadline?: string | null;
  designerId?: number | null;
  taskDescription?: string | null;
  paymentType?: string | null;
  debtDeadline?: string | null;
  initialPayment?: number | null;
}

interface ExpenseQuery {
  user_id?: number | null;
  role?: string | null;
}

export interface RegistrationReply {
  companyId: string;
  user: User;
}

export interface Commands {
  get_customers: { args: None; result: Customer[] };
  create_customer: {
    args: {
      name: string;
      phone: string;
      address?: string | null;
      notes?: string | null;
      /** @remoteOnly the dealer desk's customer type */
      customerType?: string;
    };
    result: number;
  };
  update_customer: { args: { id: number; name: string; phone: string; address?: string | null; notes?: string | null }; result: null };
  delete_customer: { args: { id: number }; result: null };
  create_order: { args: OrderArgs; result: number };
  create_corporate_order: { args: OrderArgs; result: number };
  create_dealer_order: {
    args: {
      customerId: number;
      items: DealerCartItemArgs[];
      currency: string;
      deadline?: string | null;
      designerId?: number | null;
      taskDescription?: string | null;
    };
    result: number;
  };
  update_order: {
    args: {
      orderId: number;
      customerId: number;
      items: CartItemArgs[];
      deadline?: string | null;
      designerId?: number | null;
      taskDescription?: string | null;
    };
    result: null;
  };
  delete_order: { args: { id: number }; result: null };
  get_order_by_id: { args: { orderId: number }; result: OrderDetail };
  get_active_orders: { args: None; result: OrderSummary[] };
  assign_to_designer: { args: { orderId: number; designerId: number }; result: null };
  update_order_status: {
    args: { orderId: number; status: string; reasonForRework?: string | null; printerId?: number | null };
    result: null;
  };
  /** The password goes as typed under passwordHash; the command service hashes it. */
  login_user: { args: { username: string; passwordHash: string }; result: User };
  get_users: { args: None; result: User[] };
  create_user: {
    args: { username: string; passwordHash: string; role: string; baseSalary: number; telegramId?: string | null };
    result: number;
  };
  /** An empty or missing password keeps the stored one. */
  update_user: {
    args: { id: number; username: string; passwordHash?: string | null; role: string; baseSalary: number; telegramId?: string | null };
    result: null;
  };
  update_user_salary: { args: { id: number; baseSalary: number }; result: null };
  delete_user: { args: { id: number }; result: null };
  add_payment: { args: { orderId: number; amount: number; paymentType: string }; result: null };
  process_corporate_payment: { args: { orderId: number; amount: number; paymentType: string }; result: null };
  get_debts: { args: None; result: Debt[] };
  /** The cash book sends user_id, the reports screen userId: the service takes either. */
  get_expenses: { args: ExpenseQuery | { userId?: number | null; role?: string | null }; result: Expense[] };
  create_expense: { args: { amount: number; reason: string; type: string; user_id?: number | null }; result: number };
  delete_expense: { args: { id: number }; result: null };
  add_employee_payment: {
    args: { userId: number; amount: number; paymentType: string; description?: string | null };
    result: number;
  };
  get_employee_payments: { args: { userId: number }; result: EmployeePayment[] };
  get_financial_report: { args: None; result: FinancialReport };
  get_payments_summary: { args: None; result: PaymentSummary[] };
  /** No page reads it. */
  get_financial_chart_data: { args: None; result: unknown };
  /** No page reads it. */
  get_designer_stats: { args: { designerId: number }; result: unknown };
  get_services: { args: None; result: Service[] };
  create_service: { args: { name: string; price: number }; result: number };
  delete_service: { args: { id: number }; result: null };
  get_materials: { args: None; result: Material[] };
  create_material: { args: { name: string; unit: string; initialQuantity: number }; result: number };
  delete_material: { args: { id: number }; result: null };
  add_bom_to_service: { args: { serviceId: number; materialId: number; quantity: number }; result: null };
  add_inventory_stock: { args: { materialId: number; quantity: number }; result: null };
  add_audit_log: { args: { userId?: number | null; action: string; details?: string | null }; result: null };
  get_audit_logs: { args: None; result: AuditLog[] };
  register_device: { args: { device_id: string; user_agent: string }; result: null };
  get_devices: { args: None; result: Device[] };
  delete_device: { args: { id: number }; result: null };
  /** The reply is the backup file's absolute path. */
  backup_database: { args: { targetFolder: string }; result: string };
  /** The reply is the number of orders archived. */
  archive_old_orders: { args: { daysOld: number }; result: number };
  clear_database_data: { args: None; result: null };
  greet: { args: { name: string }; result: string };
  /** @remoteOnly */
  register_company: { args: { companyName: string; phone: string; username: string; password: string }; result: RegistrationReply };
  /** @remoteOnly a negative amount is a credit */
  add_manual_debt: { args: { customerId: number; amount: number; notes: string }; result: null };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]["args"];
export type CommandReply<C extends CommandName> = Commands[C]["result"];

/** The commands that may be called without a payload: every key optional. */
export type CommandWithoutArgs = { [C in CommandName]: Record<never, never> extends CommandArgs<C> ? C : never }[CommandName];

/** The commands whose reply is a list, and the type of its rows. */
export type ListCommand = { [C in CommandName]: CommandReply<C> extends readonly unknown[] ? C : never }[CommandName];
export type ListRow<C extends ListCommand> = CommandReply<C> extends readonly (infer Row)[] ? Row : never;

/** The commands that take exactly a row's id. */
export type DeleteCommand = {
  [C in CommandName]: CommandArgs<C> extends { id: number } ? ({ id: number } extends CommandArgs<C> ? C : never) : never;
}[CommandName];
