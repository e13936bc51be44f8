// Records of the administration screens, in the JSON form the command service answers with;
// held against the back end's records as records.ts is.

export interface EmployeePayment {
  id: number;
  user_id: number;
  amount: number;
  payment_type: string;
  description: string | null;
  created_at: string;
}

/** The pages read the net figure as net_profit. */
export interface FinancialReport {
  total_income: number;
  total_expenses: number;
  net_profit: number;
}

export interface PaymentSummary {
  payment_type: string;
  total_amount: number;
}

export interface AuditLog {
  id: number;
  user_id: number | null;
  username: string | null;
  action: string;
  details: string | null;
  created_at: string;
}

export interface Device {
  id: number;
  device_id: string;
  user_agent: string;
  last_seen: string;
}
