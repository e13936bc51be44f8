// Every command answers once, and nothing crashes, whatever JSON value
// stands under its keys.
#include <gtest/gtest.h>

#include <string>

#include "support/test_app.h"

namespace {

const char* const kKeys[] = {
    "id", "name", "phone", "address", "notes", "customerId", "items", "deadline", "designerId",
    "taskDescription", "paymentType", "debtDeadline", "initialPayment", "currency", "orderId",
    "status", "reasonForRework", "printerId", "username", "passwordHash", "role", "baseSalary",
    "telegramId", "amount", "userId", "reason", "type", "description", "serviceId",
    "materialId", "quantity", "price", "unit", "initialQuantity", "action", "details",
    "deviceId", "userAgent", "daysOld"};

// backup_database is left out: a text value would be a real folder.
const char* const kCommands[] = {
    "get_customers", "create_customer", "update_customer", "delete_customer", "create_order",
    "create_corporate_order", "create_dealer_order", "update_order", "delete_order",
    "get_order_by_id", "get_active_orders", "assign_to_designer", "update_order_status",
    "login_user", "get_users", "create_user", "update_user", "update_user_salary", "delete_user",
    "add_payment", "process_corporate_payment", "get_debts", "get_expenses", "create_expense",
    "delete_expense", "add_employee_payment", "get_employee_payments", "get_financial_report",
    "get_payments_summary", "get_financial_chart_data", "get_designer_stats", "get_services",
    "create_service", "delete_service", "get_materials", "create_material", "delete_material",
    "add_bom_to_service", "add_inventory_stock", "add_audit_log", "get_audit_logs",
    "register_device", "get_devices", "delete_device", "archive_old_orders",
    "clear_database_data", "greet"};

}  // namespace

TEST(OddValues, EveryCommandAnswersEveryValue) {
  TestApp t;
  std::string deep(2000, '[');
  deep += std::string(2000, ']');
  const std::string values[] = {
      "null", "true", "0", "-1", "9223372036854775807", "-9223372036854775808",
      "18446744073709551615", "1e308", "-0.0", "1.5", "\"\"", "\"x\"",
      "\"'; DROP TABLE users; --\"", "\"\\u0000\"", "[]", "[[]]", "[{}]",
      "[[1,1,1,null]]", "[{\"service_id\":0,\"quantity\":1e308,\"price\":9223372036854775807}]",
      "{}", deep};
  for (const auto& value : values) {
    std::string args = "{";
    for (const char* key : kKeys) args += std::string(args.size() > 1 ? "," : "") + "\"" + key + "\":" + value;
    args += "}";
    for (const char* name : kCommands) {
      Reply r = t.call(name, args);
      EXPECT_TRUE(r.handled) << name;
      EXPECT_FALSE(r.json.empty()) << name << " with " << value.substr(0, 40);
    }
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM users WHERE username = 'admin'"), "1");
}
