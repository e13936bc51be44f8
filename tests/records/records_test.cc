/*
 * Checks the JSON text that to_json writes for each record kind, and the two json_writer
 * primitives it rests on, format_double and append_string. Fields are written in declaration order
 * with no blanks. Empty optionals become null, while an empty string stays "". Lists, whether
 * top-level or nested like OrderDetail's items, become arrays. Doubles always keep a decimal point
 * or an exponent, so a whole quantity such as 3.0 stays apart from an integer in the text.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/json_writer.h"

// Whole values keep ".0" up to 1e15 and switch to an exponent at 1e16. Small values stay in plain
// form down to 0.00001 and switch at 1e-7. The exponent has no "+" sign or leading zeros. 0.1 and
// 123456.789 come out with their short decimal digits, not a long binary expansion. NaN and both
// infinities become null, since JSON has no literal for them.
TEST(JsonWriter, DoubleForms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-3.0, "-3.0"},
      {2.5, "2.5"},
      {0.1, "0.1"},
      {500.0, "500.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e300, "1.5e300"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1e-7, "1e-7"},
      {-1.25e-10, "-1.25e-10"},
      {123456.789, "123456.789"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  // Streaming the value labels which row failed.
  for (const auto& c : cases) EXPECT_EQ(json::format_double(c.value), c.text) << c.value;
}

TEST(JsonWriter, StringEscaping) {
  // append_string adds the quoted, escaped text to the end of out, so the result here starts and
  // ends with a quote.
  std::string out;
  json::append_string(out, "a\"b\\c\nd\te\rf\bg\fh\x01i\x1fj To'lov kutilmoqda o\xca\xbbzbek");
  EXPECT_EQ(out,
            "\"a\\\"b\\\\c\\nd\\te\\rf\\bg\\fh\\u0001i\\u001fj To'lov kutilmoqda "
            "o\xca\xbbzbek\"");
}

// One record of each kind. Integer fields are written as plain numbers, including negative
// amounts. String fields go through the same escaping as above: Q" becomes Q\", and a newline
// becomes \n.
TEST(Records, JsonTextOfEveryKind) {
  EXPECT_EQ(to_json(Service{.id = 4, .name = "A3 Rangli nusxa", .price = 3000}),
            R"({"id":4,"name":"A3 Rangli nusxa","price":3000})");
  // Two Customers side by side: nullopt writes null, while "" writes an empty string. Keep the two
  // apart when changing optional handling.
  EXPECT_EQ(to_json(Customer{
                .id = 1, .name = "Ali", .phone = "+998", .address = std::nullopt, .notes = std::nullopt}),
            R"({"id":1,"name":"Ali","phone":"+998","address":null,"notes":null})");
  EXPECT_EQ(to_json(Customer{.id = 2, .name = "Q\"", .phone = "1", .address = "", .notes = "x\ny"}),
            R"({"id":2,"name":"Q\"","phone":"1","address":"","notes":"x\ny"})");
  // A quantity of 3.0 is written as 3.0, never as 3, so readers of the text can tell the double
  // field from the integer price.
  EXPECT_EQ(to_json(OrderItem{.id = 5,
                             .service_id = 0,
                             .service_name = "Boshqa (Maxsus)",
                             .quantity = 3.0,
                             .price = -1000,
                             .unit = "kv.m",
                             .custom_name = "Stend"}),
            R"j({"id":5,"service_id":0,"service_name":"Boshqa (Maxsus)","quantity":3.0,)j"
            R"("price":-1000,"unit":"kv.m","custom_name":"Stend"})");
  EXPECT_EQ(to_json(PaymentSummary{.payment_type = "Naqd", .total_amount = 170000}),
            R"({"payment_type":"Naqd","total_amount":170000})");
  EXPECT_EQ(to_json(Expense{.id = 1,
                           .amount = 500,
                           .reason = "Ijara",
                           .type = "chiqim",
                           .user_id = std::nullopt,
                           .created_at = "2024-05-31 14:05:09"}),
            R"({"id":1,"amount":500,"reason":"Ijara","type":"chiqim","user_id":null,)"
            R"("created_at":"2024-05-31 14:05:09"})");
  EXPECT_EQ(to_json(AuditLog{.id = 3,
                            .user_id = 7,
                            .username = std::nullopt,
                            .action = "O'CHIRILDI",
                            .details = std::nullopt,
                            .created_at = "t"}),
            R"({"id":3,"user_id":7,"username":null,"action":"O'CHIRILDI","details":null,)"
            R"("created_at":"t"})");
  EXPECT_EQ(to_json(ChartPoint{.date = "2024-05-31", .income = 10, .expenses = -2}),
            R"({"date":"2024-05-31","income":10,"expenses":-2})");
  // Even a zero stock keeps its decimal point: 0.0.
  EXPECT_EQ(to_json(Material{.id = 1, .name = "Banner", .unit = "kv.m", .stock = 0.0}),
            R"({"id":1,"name":"Banner","unit":"kv.m","stock":0.0})");
  // OrderSummary with every optional set, and below with every one empty, so each optional field
  // is checked in both forms.
  EXPECT_EQ(to_json(OrderSummary{.id = 9,
                                 .customer_name = "Ali",
                                 .total_amount = 100,
                                 .paid_amount = 40,
                                 .debt_amount = 60,
                                 .status = "To'lov kutilmoqda",
                                 .created_at = "t",
                                 .designer_id = 2,
                                 .task_description = "Logo",
                                 .deadline = std::nullopt,
                                 .currency = "UZS"}),
            R"({"id":9,"customer_name":"Ali","total_amount":100,"paid_amount":40,)"
            R"("debt_amount":60,"status":"To'lov kutilmoqda","created_at":"t","designer_id":2,)"
            R"("task_description":"Logo","deadline":null,"currency":"UZS"})");
  EXPECT_EQ(to_json(OrderSummary{.id = 9,
                                 .customer_name = "Ali",
                                 .total_amount = 100,
                                 .paid_amount = 40,
                                 .debt_amount = 60,
                                 .status = "Yangi",
                                 .created_at = "t",
                                 .designer_id = std::nullopt,
                                 .task_description = std::nullopt,
                                 .deadline = "ertaga",
                                 .currency = std::nullopt}),
            R"({"id":9,"customer_name":"Ali","total_amount":100,"paid_amount":40,)"
            R"("debt_amount":60,"status":"Yangi","created_at":"t","designer_id":null,)"
            R"("task_description":null,"deadline":"ertaga","currency":null})");
  EXPECT_EQ(to_json(User{.id = 1,
                        .username = "admin",
                        .role = "admin",
                        .base_salary = 0,
                        .telegram_id = std::nullopt}),
            R"({"id":1,"username":"admin","role":"admin","base_salary":0,"telegram_id":null})");
  EXPECT_EQ(to_json(EmployeePayment{.id = 1,
                                   .user_id = 2,
                                   .amount = 300,
                                   .payment_type = "Bo'nak",
                                   .description = std::nullopt,
                                   .created_at = "t"}),
            R"({"id":1,"user_id":2,"amount":300,"payment_type":"Bo'nak","description":null,)"
            R"("created_at":"t"})");
  EXPECT_EQ(to_json(Debt{.id = 1,
                        .order_id = 2,
                        .customer_name = "Ali",
                        .customer_phone = "1",
                        .amount = -5000,
                        .deadline = std::nullopt,
                        .created_at = "t",
                        .status = "yopilgan",
                        .notes = "\t"}),
            R"({"id":1,"order_id":2,"customer_name":"Ali","customer_phone":"1","amount":-5000,)"
            R"("deadline":null,"created_at":"t","status":"yopilgan","notes":"\t"})");
  EXPECT_EQ(to_json(Device{.id = 1, .device_id = "dev", .user_agent = "", .last_seen = "t"}),
            R"({"id":1,"device_id":"dev","user_agent":"","last_seen":"t"})");
  // A single-field record still gets its braces and key.
  EXPECT_EQ(to_json(DesignerStats{.total_orders = 4}), R"({"total_orders":4})");
  // net_balance is written as given. to_json does not compute it from income and expenses.
  EXPECT_EQ(to_json(FinancialReport{.total_income = 170000, .total_expenses = 70000, .net_balance = 100000}),
            R"({"total_income":170000,"total_expenses":70000,"net_balance":100000})");
}

// items comes last in the text. An empty list writes [], not null. Each nested item uses the same
// text as a top-level OrderItem.
TEST(Records, OrderDetailWithAndWithoutItems) {
  OrderDetail d{.id = 7,
                .customer_id = 1,
                .customer_name = "Ali",
                .customer_phone = "1",
                .total_amount = 100,
                .paid_amount = 0,
                .debt_amount = 100,
                .status = "Yangi",
                .deadline = std::nullopt,
                .designer_id = std::nullopt,
                .task_description = std::nullopt,
                .payment_type = "naqd",
                .debt_deadline = std::nullopt,
                .created_at = "t",
                .items = {}};
  // The shared prefix ends with a comma, so the two expectations differ only in the items array.
  const char* head =
      R"({"id":7,"customer_id":1,"customer_name":"Ali","customer_phone":"1","total_amount":100,)"
      R"("paid_amount":0,"debt_amount":100,"status":"Yangi","deadline":null,"designer_id":null,)"
      R"("task_description":null,"payment_type":"naqd","debt_deadline":null,"created_at":"t",)";
  EXPECT_EQ(to_json(d), std::string(head) + R"("items":[]})");
  d.items.push_back(OrderItem{.id = 1,
                              .service_id = 4,
                              .service_name = "A3",
                              .quantity = 2.5,
                              .price = 3000,
                              .unit = std::nullopt,
                              .custom_name = std::nullopt});
  // quantity = 3 is an integer literal stored in a double, and it is written as 3.0 like any whole
  // double.
  d.items.push_back(OrderItem{.id = 2,
                              .service_id = 4,
                              .service_name = "A3",
                              .quantity = 3,
                              .price = 3000,
                              .unit = "dona",
                              .custom_name = std::nullopt});
  EXPECT_EQ(to_json(d),
            std::string(head) +
                R"("items":[{"id":1,"service_id":4,"service_name":"A3","quantity":2.5,)"
                R"("price":3000,"unit":null,"custom_name":null},{"id":2,"service_id":4,)"
                R"("service_name":"A3","quantity":3.0,"price":3000,"unit":"dona",)"
                R"("custom_name":null}]})");
}

// An empty vector writes []. Elements are joined by commas with no blanks. {1} and {2} fill
// total_orders by aggregate initialization.
TEST(Records, Lists) {
  EXPECT_EQ(to_json(std::vector<Service>{}), "[]");
  EXPECT_EQ(to_json(std::vector<DesignerStats>{{1}, {2}}),
            R"([{"total_orders":1},{"total_orders":2}])");
}
