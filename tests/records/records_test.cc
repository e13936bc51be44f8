#include "records/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/json_writer.h"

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
  for (const auto& c : cases) EXPECT_EQ(json::format_double(c.value), c.text) << c.value;
}

TEST(JsonWriter, StringEscaping) {
  std::string out;
  json::append_string(out, "a\"b\\c\nd\te\rf\bg\fh\x01i\x1fj To'lov kutilmoqda o\xca\xbbzbek");
  EXPECT_EQ(out,
            "\"a\\\"b\\\\c\\nd\\te\\rf\\bg\\fh\\u0001i\\u001fj To'lov kutilmoqda "
            "o\xca\xbbzbek\"");
}

TEST(Records, JsonTextOfEveryKind) {
  EXPECT_EQ(to_json(Service{4, "A3 Rangli nusxa", 3000}),
            R"({"id":4,"name":"A3 Rangli nusxa","price":3000})");
  EXPECT_EQ(to_json(Customer{1, "Ali", "+998", std::nullopt, std::nullopt}),
            R"({"id":1,"name":"Ali","phone":"+998","address":null,"notes":null})");
  EXPECT_EQ(to_json(Customer{2, "Q\"", "1", "", "x\ny"}),
            R"({"id":2,"name":"Q\"","phone":"1","address":"","notes":"x\ny"})");
  EXPECT_EQ(to_json(OrderItem{5, 0, "Boshqa (Maxsus)", 3.0, -1000, "kv.m", "Stend"}),
            R"j({"id":5,"service_id":0,"service_name":"Boshqa (Maxsus)","quantity":3.0,)j"
            R"("price":-1000,"unit":"kv.m","custom_name":"Stend"})");
  EXPECT_EQ(to_json(PaymentSummary{"Naqd", 170000}),
            R"({"payment_type":"Naqd","total_amount":170000})");
  EXPECT_EQ(to_json(Expense{1, 500, "Ijara", "chiqim", std::nullopt, "2024-05-31 14:05:09"}),
            R"({"id":1,"amount":500,"reason":"Ijara","type":"chiqim","user_id":null,)"
            R"("created_at":"2024-05-31 14:05:09"})");
  EXPECT_EQ(to_json(AuditLog{3, 7, std::nullopt, "O'CHIRILDI", std::nullopt, "t"}),
            R"({"id":3,"user_id":7,"username":null,"action":"O'CHIRILDI","details":null,)"
            R"("created_at":"t"})");
  EXPECT_EQ(to_json(ChartPoint{"2024-05-31", 10, -2}),
            R"({"date":"2024-05-31","income":10,"expenses":-2})");
  EXPECT_EQ(to_json(Material{1, "Banner", "kv.m", 0.0}),
            R"({"id":1,"name":"Banner","unit":"kv.m","stock":0.0})");
  EXPECT_EQ(to_json(OrderSummary{9, "Ali", 100, 40, 60, "To'lov kutilmoqda", "t", 2, "Logo",
                                 std::nullopt, "UZS"}),
            R"({"id":9,"customer_name":"Ali","total_amount":100,"paid_amount":40,)"
            R"("debt_amount":60,"status":"To'lov kutilmoqda","created_at":"t","designer_id":2,)"
            R"("task_description":"Logo","deadline":null,"currency":"UZS"})");
  EXPECT_EQ(to_json(OrderSummary{9, "Ali", 100, 40, 60, "Yangi", "t", std::nullopt, std::nullopt,
                                 "ertaga", std::nullopt}),
            R"({"id":9,"customer_name":"Ali","total_amount":100,"paid_amount":40,)"
            R"("debt_amount":60,"status":"Yangi","created_at":"t","designer_id":null,)"
            R"("task_description":null,"deadline":"ertaga","currency":null})");
  EXPECT_EQ(to_json(User{1, "admin", "admin", 0, std::nullopt}),
            R"({"id":1,"username":"admin","role":"admin","base_salary":0,"telegram_id":null})");
  EXPECT_EQ(to_json(EmployeePayment{1, 2, 300, "Bo'nak", std::nullopt, "t"}),
            R"({"id":1,"user_id":2,"amount":300,"payment_type":"Bo'nak","description":null,)"
            R"("created_at":"t"})");
  EXPECT_EQ(to_json(Debt{1, 2, "Ali", "1", -5000, std::nullopt, "t", "yopilgan", "\t"}),
            R"({"id":1,"order_id":2,"customer_name":"Ali","customer_phone":"1","amount":-5000,)"
            R"("deadline":null,"created_at":"t","status":"yopilgan","notes":"\t"})");
  EXPECT_EQ(to_json(Device{1, "dev", "", "t"}),
            R"({"id":1,"device_id":"dev","user_agent":"","last_seen":"t"})");
  EXPECT_EQ(to_json(DesignerStats{4}), R"({"total_orders":4})");
  EXPECT_EQ(to_json(FinancialReport{170000, 70000, 100000}),
            R"({"total_income":170000,"total_expenses":70000,"net_balance":100000})");
}

TEST(Records, OrderDetailWithAndWithoutItems) {
  OrderDetail d{7, 1, "Ali", "1", 100, 0, 100, "Yangi", std::nullopt, std::nullopt,
                std::nullopt, "naqd", std::nullopt, "t", {}};
  const char* head =
      R"({"id":7,"customer_id":1,"customer_name":"Ali","customer_phone":"1","total_amount":100,)"
      R"("paid_amount":0,"debt_amount":100,"status":"Yangi","deadline":null,"designer_id":null,)"
      R"("task_description":null,"payment_type":"naqd","debt_deadline":null,"created_at":"t",)";
  EXPECT_EQ(to_json(d), std::string(head) + R"("items":[]})");
  d.items.push_back(OrderItem{1, 4, "A3", 2.5, 3000, std::nullopt, std::nullopt});
  d.items.push_back(OrderItem{2, 4, "A3", 3, 3000, "dona", std::nullopt});
  EXPECT_EQ(to_json(d),
            std::string(head) +
                R"("items":[{"id":1,"service_id":4,"service_name":"A3","quantity":2.5,)"
                R"("price":3000,"unit":null,"custom_name":null},{"id":2,"service_id":4,)"
                R"("service_name":"A3","quantity":3.0,"price":3000,"unit":"dona",)"
                R"("custom_name":null}]})");
}

TEST(Records, Lists) {
  EXPECT_EQ(to_json(std::vector<Service>{}), "[]");
  EXPECT_EQ(to_json(std::vector<DesignerStats>{{1}, {2}}),
            R"([{"total_orders":1},{"total_orders":2}])");
}
