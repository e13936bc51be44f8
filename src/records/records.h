// The result records of the commands and their JSON forms: snake_case keys
// in declared order, absent optional values as null, no blanks.
//
// Each record is described once, in its Form below: its name, its fields in
// order with their JSON keys (and the key the pages read it by, where that
// differs), and the page file that holds its type. The writer here and the
// row reader (record_reader.h) follow the Form, and the test
// page_record_types holds the pages' types against it; the kind of a field
// is its member's type.
#ifndef BROVAN_RECORDS_RECORDS_H_
#define BROVAN_RECORDS_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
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

namespace record {

// One field of a record's JSON form. `lead` is the text written before the
// value, ',"key":' (no comma for the first field), built when compiling so
// that a field costs one append.
template <typename R, typename M, size_t N>
struct Field {
  using Member = M;
  char lead_text[N + 3] = {};
  M R::*member = nullptr;
  std::string_view page_key;

  constexpr std::string_view key() const { return {lead_text + 2, N - 1}; }
  constexpr std::string_view lead(bool first) const {
    return first ? std::string_view(lead_text + 1, N + 2) : std::string_view(lead_text, N + 3);
  }
};

// A field with key `key` held in `member`; `page_key` names it where the
// pages read it by another key (the local command service renames it). A
// key of other than lower-case letters, digits and '_' does not compile.
template <typename R, typename M, size_t N>
consteval Field<R, M, N> field(const char (&key)[N], M R::*member, std::string_view page_key = {}) {
  Field<R, M, N> f;
  f.lead_text[0] = ',';
  f.lead_text[1] = '"';
  for (size_t i = 0; i + 1 < N; ++i) {
    char c = key[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      throw "a record key is snake_case";
    f.lead_text[2 + i] = c;
  }
  f.lead_text[N + 1] = '"';
  f.lead_text[N + 2] = ':';
  f.member = member;
  f.page_key = page_key;
  return f;
}

// Specialised for each record: `name`, `fields` (a tuple of Field in JSON
// order) and `page_file`, the pages' file with the type of that name
// (empty where no page reads the record).
template <typename R>
struct Form;

template <typename R>
concept Described = requires {
  { Form<R>::name } -> std::convertible_to<std::string_view>;
  Form<R>::fields;
};

// One field a line, so that a new field is one line.
// clang-format off
template <>
struct Form<Customer> {
  static constexpr std::string_view name = "Customer", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &Customer::id),
      field("name", &Customer::name),
      field("phone", &Customer::phone),
      field("address", &Customer::address),
      field("notes", &Customer::notes),
  };
};

template <>
struct Form<Service> {
  static constexpr std::string_view name = "Service", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &Service::id),
      field("name", &Service::name),
      field("price", &Service::price),
  };
};

template <>
struct Form<OrderItem> {
  static constexpr std::string_view name = "OrderItem", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &OrderItem::id),
      field("service_id", &OrderItem::service_id),
      field("service_name", &OrderItem::service_name),
      field("quantity", &OrderItem::quantity),
      field("price", &OrderItem::price),
      field("unit", &OrderItem::unit),
      field("custom_name", &OrderItem::custom_name),
  };
};

template <>
struct Form<PaymentSummary> {
  static constexpr std::string_view name = "PaymentSummary",
                                    page_file = "ui/src/lib/adminRecords.ts";
  static constexpr std::tuple fields{
      field("payment_type", &PaymentSummary::payment_type),
      field("total_amount", &PaymentSummary::total_amount),
  };
};

template <>
struct Form<Expense> {
  static constexpr std::string_view name = "Expense", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &Expense::id),
      field("amount", &Expense::amount),
      field("reason", &Expense::reason),
      field("type", &Expense::type),
      field("user_id", &Expense::user_id),
      field("created_at", &Expense::created_at),
  };
};

template <>
struct Form<AuditLog> {
  static constexpr std::string_view name = "AuditLog", page_file = "ui/src/lib/adminRecords.ts";
  static constexpr std::tuple fields{
      field("id", &AuditLog::id),
      field("user_id", &AuditLog::user_id),
      field("username", &AuditLog::username),
      field("action", &AuditLog::action),
      field("details", &AuditLog::details),
      field("created_at", &AuditLog::created_at),
  };
};

template <>
struct Form<ChartPoint> {
  static constexpr std::string_view name = "ChartPoint", page_file = "";
  static constexpr std::tuple fields{
      field("date", &ChartPoint::date),
      field("income", &ChartPoint::income),
      field("expenses", &ChartPoint::expenses),
  };
};

template <>
struct Form<Material> {
  static constexpr std::string_view name = "Material", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &Material::id),
      field("name", &Material::name),
      field("unit", &Material::unit),
      field("stock", &Material::stock),
  };
};

template <>
struct Form<OrderSummary> {
  static constexpr std::string_view name = "OrderSummary", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &OrderSummary::id),
      field("customer_name", &OrderSummary::customer_name),
      field("total_amount", &OrderSummary::total_amount),
      field("paid_amount", &OrderSummary::paid_amount),
      field("debt_amount", &OrderSummary::debt_amount),
      field("status", &OrderSummary::status),
      field("created_at", &OrderSummary::created_at),
      field("designer_id", &OrderSummary::designer_id),
      field("task_description", &OrderSummary::task_description),
      field("deadline", &OrderSummary::deadline),
      field("currency", &OrderSummary::currency),
  };
};

template <>
struct Form<User> {
  static constexpr std::string_view name = "User", page_file = "ui/src/lib/types.ts";
  static constexpr std::tuple fields{
      field("id", &User::id),
      field("username", &User::username),
      field("role", &User::role),
      field("base_salary", &User::base_salary),
      field("telegram_id", &User::telegram_id),
  };
};

template <>
struct Form<EmployeePayment> {
  static constexpr std::string_view name = "EmployeePayment",
                                    page_file = "ui/src/lib/adminRecords.ts";
  static constexpr std::tuple fields{
      field("id", &EmployeePayment::id),
      field("user_id", &EmployeePayment::user_id),
      field("amount", &EmployeePayment::amount),
      field("payment_type", &EmployeePayment::payment_type),
      field("description", &EmployeePayment::description),
      field("created_at", &EmployeePayment::created_at),
  };
};

template <>
struct Form<Debt> {
  static constexpr std::string_view name = "Debt", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &Debt::id),
      field("order_id", &Debt::order_id),
      field("customer_name", &Debt::customer_name),
      field("customer_phone", &Debt::customer_phone),
      field("amount", &Debt::amount),
      field("deadline", &Debt::deadline),
      field("created_at", &Debt::created_at),
      field("status", &Debt::status),
      field("notes", &Debt::notes),
  };
};

template <>
struct Form<Device> {
  static constexpr std::string_view name = "Device", page_file = "ui/src/lib/adminRecords.ts";
  static constexpr std::tuple fields{
      field("id", &Device::id),
      field("device_id", &Device::device_id),
      field("user_agent", &Device::user_agent),
      field("last_seen", &Device::last_seen),
  };
};

template <>
struct Form<OrderDetail> {
  static constexpr std::string_view name = "OrderDetail", page_file = "ui/src/lib/records.ts";
  static constexpr std::tuple fields{
      field("id", &OrderDetail::id),
      field("customer_id", &OrderDetail::customer_id),
      field("customer_name", &OrderDetail::customer_name),
      field("customer_phone", &OrderDetail::customer_phone),
      field("total_amount", &OrderDetail::total_amount),
      field("paid_amount", &OrderDetail::paid_amount),
      field("debt_amount", &OrderDetail::debt_amount),
      field("status", &OrderDetail::status),
      field("deadline", &OrderDetail::deadline),
      field("designer_id", &OrderDetail::designer_id),
      field("task_description", &OrderDetail::task_description),
      field("payment_type", &OrderDetail::payment_type),
      field("debt_deadline", &OrderDetail::debt_deadline),
      field("created_at", &OrderDetail::created_at),
      field("items", &OrderDetail::items),
  };
};

template <>
struct Form<DesignerStats> {
  static constexpr std::string_view name = "DesignerStats", page_file = "";
  static constexpr std::tuple fields{
      field("total_orders", &DesignerStats::total_orders),
  };
};

template <>
struct Form<FinancialReport> {
  static constexpr std::string_view name = "FinancialReport",
                                    page_file = "ui/src/lib/adminRecords.ts";
  static constexpr std::tuple fields{
      field("total_income", &FinancialReport::total_income),
      field("total_expenses", &FinancialReport::total_expenses),
      field("net_balance", &FinancialReport::net_balance, "net_profit"),
  };
};

// clang-format on

// Every record, for what goes over them all (the description's dump).
using AllRecords = std::tuple<Customer, Service, OrderItem, PaymentSummary, Expense, AuditLog,
                              ChartPoint, Material, OrderSummary, User, EmployeePayment, Debt,
                              Device, OrderDetail, DesignerStats, FinancialReport>;

// Calls `f(field)` for each field of R in order.
template <Described R, typename F>
constexpr void for_each_field(F&& f) {
  std::apply([&](const auto&... each) { (f(each), ...); }, Form<R>::fields);
}

}  // namespace record

template <record::Described T>
void write_json(std::string& out, const T& r);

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

namespace record {

// A field's value by its member's type: these are the kinds a field may
// have (json_writer.h's forms, in records.cc).
void write_value(std::string& out, int64_t v);
void write_value(std::string& out, double v);
void write_value(std::string& out, const std::string& v);
void write_value(std::string& out, const std::optional<int64_t>& v);
void write_value(std::string& out, const std::optional<std::string>& v);
template <typename T>
void write_value(std::string& out, const std::vector<T>& list) {
  write_json(out, list);
}

}  // namespace record

// Appends the record's JSON object to `out`: its Form's keys in order.
template <record::Described T>
void write_json(std::string& out, const T& r) {
  out += '{';
  bool first = true;
  record::for_each_field<T>([&](const auto& f) {
    out.append(f.lead(first));
    first = false;
    record::write_value(out, r.*f.member);
  });
  out += '}';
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
