// Every command answers once, and nothing crashes, whatever JSON value
// stands under its keys.
#include <gtest/gtest.h>

#include <string>

#include "support/command_names.h"
#include "support/test_app.h"

namespace {

const char* const kKeys[] = {"id",
                             "name",
                             "phone",
                             "address",
                             "notes",
                             "customerId",
                             "items",
                             "deadline",
                             "designerId",
                             "taskDescription",
                             "paymentType",
                             "debtDeadline",
                             "initialPayment",
                             "currency",
                             "orderId",
                             "status",
                             "reasonForRework",
                             "printerId",
                             "username",
                             "passwordHash",
                             "role",
                             "baseSalary",
                             "telegramId",
                             "amount",
                             "userId",
                             "reason",
                             "type",
                             "description",
                             "serviceId",
                             "materialId",
                             "quantity",
                             "price",
                             "unit",
                             "initialQuantity",
                             "action",
                             "details",
                             "deviceId",
                             "userAgent",
                             "daysOld"};

}  // namespace

TEST(OddValues, EveryCommandAnswersEveryValue) {
  TestApp t;
  std::string deep(2000, '[');
  deep += std::string(2000, ']');
  const std::string values[] = {
      "null",
      "true",
      "0",
      "-1",
      "9223372036854775807",
      "-9223372036854775808",
      "18446744073709551615",
      "1e308",
      "-0.0",
      "1.5",
      "\"\"",
      "\"x\"",
      "\"'; DROP TABLE users; --\"",
      "\"\\u0000\"",
      "[]",
      "[[]]",
      "[{}]",
      "[[1,1,1,null]]",
      "[{\"service_id\":0,\"quantity\":1e308,\"price\":9223372036854775807}]",
      "{}",
      deep};
  for (const auto& value : values) {
    std::string args = "{";
    for (const char* key : kKeys)
      args += std::string(args.size() > 1 ? "," : "") + "\"" + key + "\":" + value;
    args += "}";
    for (const char* name : kCommandNames) {
      // A text value would be a real folder for the backup.
      if (std::string(name) == "backup_database") continue;
      Reply r = t.call(name, args);
      EXPECT_TRUE(r.handled) << name;
      EXPECT_FALSE(r.json.empty()) << name << " with " << value.substr(0, 40);
    }
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM users WHERE username = 'admin'"), "1");
}
