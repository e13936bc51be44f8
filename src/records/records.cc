#include "records/records.h"

#include "records/json_writer.h"

// Each writer emits the keys as literal text in declared order; the first
// key carries the opening brace.

void write_json(std::string& out, const Customer& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"name\":";
  json::append_string(out, r.name);
  out += ",\"phone\":";
  json::append_string(out, r.phone);
  out += ",\"address\":";
  json::append_opt_string(out, r.address);
  out += ",\"notes\":";
  json::append_opt_string(out, r.notes);
  out += '}';
}

void write_json(std::string& out, const Service& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"name\":";
  json::append_string(out, r.name);
  out += ",\"price\":";
  json::append_int(out, r.price);
  out += '}';
}

void write_json(std::string& out, const OrderItem& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"service_id\":";
  json::append_int(out, r.service_id);
  out += ",\"service_name\":";
  json::append_string(out, r.service_name);
  out += ",\"quantity\":";
  json::append_double(out, r.quantity);
  out += ",\"price\":";
  json::append_int(out, r.price);
  out += ",\"unit\":";
  json::append_opt_string(out, r.unit);
  out += ",\"custom_name\":";
  json::append_opt_string(out, r.custom_name);
  out += '}';
}

void write_json(std::string& out, const PaymentSummary& r) {
  out += "{\"payment_type\":";
  json::append_string(out, r.payment_type);
  out += ",\"total_amount\":";
  json::append_int(out, r.total_amount);
  out += '}';
}

void write_json(std::string& out, const Expense& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"amount\":";
  json::append_int(out, r.amount);
  out += ",\"reason\":";
  json::append_string(out, r.reason);
  out += ",\"type\":";
  json::append_string(out, r.type);
  out += ",\"user_id\":";
  json::append_opt_int(out, r.user_id);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += '}';
}

void write_json(std::string& out, const AuditLog& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"user_id\":";
  json::append_opt_int(out, r.user_id);
  out += ",\"username\":";
  json::append_opt_string(out, r.username);
  out += ",\"action\":";
  json::append_string(out, r.action);
  out += ",\"details\":";
  json::append_opt_string(out, r.details);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += '}';
}

void write_json(std::string& out, const ChartPoint& r) {
  out += "{\"date\":";
  json::append_string(out, r.date);
  out += ",\"income\":";
  json::append_int(out, r.income);
  out += ",\"expenses\":";
  json::append_int(out, r.expenses);
  out += '}';
}

void write_json(std::string& out, const Material& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"name\":";
  json::append_string(out, r.name);
  out += ",\"unit\":";
  json::append_string(out, r.unit);
  out += ",\"stock\":";
  json::append_double(out, r.stock);
  out += '}';
}

void write_json(std::string& out, const OrderSummary& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"customer_name\":";
  json::append_string(out, r.customer_name);
  out += ",\"total_amount\":";
  json::append_int(out, r.total_amount);
  out += ",\"paid_amount\":";
  json::append_int(out, r.paid_amount);
  out += ",\"debt_amount\":";
  json::append_int(out, r.debt_amount);
  out += ",\"status\":";
  json::append_string(out, r.status);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += ",\"designer_id\":";
  json::append_opt_int(out, r.designer_id);
  out += ",\"task_description\":";
  json::append_opt_string(out, r.task_description);
  out += ",\"deadline\":";
  json::append_opt_string(out, r.deadline);
  out += ",\"currency\":";
  json::append_opt_string(out, r.currency);
  out += '}';
}

void write_json(std::string& out, const User& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"username\":";
  json::append_string(out, r.username);
  out += ",\"role\":";
  json::append_string(out, r.role);
  out += ",\"base_salary\":";
  json::append_int(out, r.base_salary);
  out += ",\"telegram_id\":";
  json::append_opt_string(out, r.telegram_id);
  out += '}';
}

void write_json(std::string& out, const EmployeePayment& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"user_id\":";
  json::append_int(out, r.user_id);
  out += ",\"amount\":";
  json::append_int(out, r.amount);
  out += ",\"payment_type\":";
  json::append_string(out, r.payment_type);
  out += ",\"description\":";
  json::append_opt_string(out, r.description);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += '}';
}

void write_json(std::string& out, const Debt& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"order_id\":";
  json::append_int(out, r.order_id);
  out += ",\"customer_name\":";
  json::append_string(out, r.customer_name);
  out += ",\"customer_phone\":";
  json::append_string(out, r.customer_phone);
  out += ",\"amount\":";
  json::append_int(out, r.amount);
  out += ",\"deadline\":";
  json::append_opt_string(out, r.deadline);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += ",\"status\":";
  json::append_string(out, r.status);
  out += ",\"notes\":";
  json::append_opt_string(out, r.notes);
  out += '}';
}

void write_json(std::string& out, const Device& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"device_id\":";
  json::append_string(out, r.device_id);
  out += ",\"user_agent\":";
  json::append_string(out, r.user_agent);
  out += ",\"last_seen\":";
  json::append_string(out, r.last_seen);
  out += '}';
}

void write_json(std::string& out, const OrderDetail& r) {
  out += "{\"id\":";
  json::append_int(out, r.id);
  out += ",\"customer_id\":";
  json::append_int(out, r.customer_id);
  out += ",\"customer_name\":";
  json::append_string(out, r.customer_name);
  out += ",\"customer_phone\":";
  json::append_string(out, r.customer_phone);
  out += ",\"total_amount\":";
  json::append_int(out, r.total_amount);
  out += ",\"paid_amount\":";
  json::append_int(out, r.paid_amount);
  out += ",\"debt_amount\":";
  json::append_int(out, r.debt_amount);
  out += ",\"status\":";
  json::append_string(out, r.status);
  out += ",\"deadline\":";
  json::append_opt_string(out, r.deadline);
  out += ",\"designer_id\":";
  json::append_opt_int(out, r.designer_id);
  out += ",\"task_description\":";
  json::append_opt_string(out, r.task_description);
  out += ",\"payment_type\":";
  json::append_opt_string(out, r.payment_type);
  out += ",\"debt_deadline\":";
  json::append_opt_string(out, r.debt_deadline);
  out += ",\"created_at\":";
  json::append_string(out, r.created_at);
  out += ",\"items\":";
  write_json(out, r.items);
  out += '}';
}

void write_json(std::string& out, const DesignerStats& r) {
  out += "{\"total_orders\":";
  json::append_int(out, r.total_orders);
  out += '}';
}

void write_json(std::string& out, const FinancialReport& r) {
  out += "{\"total_income\":";
  json::append_int(out, r.total_income);
  out += ",\"total_expenses\":";
  json::append_int(out, r.total_expenses);
  out += ",\"net_balance\":";
  json::append_int(out, r.net_balance);
  out += '}';
}
