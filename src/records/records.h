// The result records of the commands and their JSON forms: snake_case keys
// in declared order, absent optional values as null, no blanks.
#ifndef BROVAN_RECORDS_RECORDS_H_
#define BROVAN_RECORDS_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Customer {
  int64_t id = 0;
  std::string name;
  std::string phone;
  std::optional<std::string> address;
  std::optional<std::string> notes;
};

struct Service {
  int64_t id = 0;
  std::string name;
  int64_t price = 0;
};

struct OrderItem {
  int64_t id = 0;
  int64_t service_id = 0;
  std::string service_name;
  double quantity = 0;
  int64_t price = 0;
  std::optional<std::string> unit;
  std::optional<std::string> custom_name;
};

struct PaymentSummary {
  std::string payment_type;
  int64_t total_amount = 0;
};

struct Expense {
  int64_t id = 0;
  int64_t amount = 0;
  std::string reason;
  std::string type;
  std::optional<int64_t> user_id;
  std::string created_at;
};

struct AuditLog {
  int64_t id = 0;
  std::optional<int64_t> user_id;
  std::optional<std::string> username;
  std::string action;
  std::optional<std::string> details;
  std::string created_at;
};

struct ChartPoint {
  std::string date;
  int64_t income = 0;
  int64_t expenses = 0;
};

struct Material {
  int64_t id = 0;
  std::string name;
  std::string unit;
  double stock = 0;
};

struct OrderSummary {
  int64_t id = 0;
  std::string customer_name;
  int64_t total_amount = 0;
  int64_t paid_amount = 0;
  int64_t debt_amount = 0;
  std::string status;
  std::string created_at;
  std::optional<int64_t> designer_id;
  std::optional<std::string> task_description;
  // The two last keys come after the command table's own, so every earlier
  // key keeps its place for older readers.
  std::optional<std::string> deadline;
  std::optional<std::string> currency;
};

struct User {
  int64_t id = 0;
  std::string username;
  std::string role;
  int64_t base_salary = 0;
  std::optional<std::string> telegram_id;
};

struct EmployeePayment {
  int64_t id = 0;
  int64_t user_id = 0;
  int64_t amount = 0;
  std::string payment_type;
  std::optional<std::string> description;
  std::string created_at;
};

struct Debt {
  int64_t id = 0;
  int64_t order_id = 0;
  std::string customer_name;
  std::string customer_phone;
  int64_t amount = 0;
  std::optional<std::string> deadline;
  std::string created_at;
  std::string status;
  std::optional<std::string> notes;
};

struct Device {
  int64_t id = 0;
  std::string device_id;
  std::string user_agent;
  std::string last_seen;
};

struct OrderDetail {
  int64_t id = 0;
  int64_t customer_id = 0;
  std::string customer_name;
  std::string customer_phone;
  int64_t total_amount = 0;
  int64_t paid_amount = 0;
  int64_t debt_amount = 0;
  std::string status;
  std::optional<std::string> deadline;
  std::optional<int64_t> designer_id;
  std::optional<std::string> task_description;
  std::optional<std::string> payment_type;
  std::optional<std::string> debt_deadline;
  std::string created_at;
  std::vector<OrderItem> items;
};

struct DesignerStats {
  int64_t total_orders = 0;
};

struct FinancialReport {
  int64_t total_income = 0;
  int64_t total_expenses = 0;
  int64_t net_balance = 0;
};

// Appends the record's JSON object to `out`.
void write_json(std::string& out, const Customer& r);
void write_json(std::string& out, const Service& r);
void write_json(std::string& out, const OrderItem& r);
void write_json(std::string& out, const PaymentSummary& r);
void write_json(std::string& out, const Expense& r);
void write_json(std::string& out, const AuditLog& r);
void write_json(std::string& out, const ChartPoint& r);
void write_json(std::string& out, const Material& r);
void write_json(std::string& out, const OrderSummary& r);
void write_json(std::string& out, const User& r);
void write_json(std::string& out, const EmployeePayment& r);
void write_json(std::string& out, const Debt& r);
void write_json(std::string& out, const Device& r);
void write_json(std::string& out, const OrderDetail& r);
void write_json(std::string& out, const DesignerStats& r);
void write_json(std::string& out, const FinancialReport& r);

template <typename T>
void write_json(std::string& out, const std::vector<T>& list) {
  out += '[';
  // The first rows tell how long the rest will be: one allocation for a
  // long list instead of a copy at every doubling.
  constexpr size_t kSample = 256;
  size_t start = out.size();
  for (size_t i = 0; i < list.size(); ++i) {
    if (i == kSample) {
      size_t per_row = (out.size() - start) / kSample + 1;
      out.reserve(out.size() + (list.size() - kSample) * per_row * 9 / 8 + 2);
    }
    if (i) out += ',';
    write_json(out, list[i]);
  }
  out += ']';
}

// The reply text of a record or list, from a 128-byte starting buffer.
template <typename T>
std::string to_json(const T& value) {
  std::string out;
  out.reserve(128);
  write_json(out, value);
  return out;
}

#endif  // BROVAN_RECORDS_RECORDS_H_
