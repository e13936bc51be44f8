/*
 * Tests the payment, corporate payment and debt-listing commands by calling them through TestApp
 * by name with JSON arguments, then reading the database back with raw SQL. Each test builds its
 * own TestApp and seeds customer 1 and order 1, either with seed_order or through create_customer
 * and create_order. It then sends payments with pay or t.call and compares money_state's single
 * joined string of order and debts columns. The cases cover paid and debt recomputation, status
 * moves, audit rows, rollback when a late statement fails, wrap-around at the 64-bit edges, and
 * which debts rows get_debts lists.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/test_app.h"

using nlohmann::json;

namespace {

// One customer and order 1: total 100000, nothing paid, awaiting payment,
// with its open debts row.
void seed_order(TestApp& t, const std::string& status = "To'lov kutilmoqda") {
  auto conn = t.raw();
  ASSERT_TRUE(
      conn.execute("INSERT INTO customers (name, phone) VALUES ('Anvar', '+998901112233')"));
  // The status is bound as parameter ?1, so StatusMoves can start the order in any state.
  ASSERT_TRUE(conn.execute(
      "INSERT INTO orders (customer_id, total_amount, paid_amount, debt_amount, status) "
      "VALUES (1, 100000, 0, 100000, ?1)",
      {std::string_view(status)}));
  ASSERT_TRUE(conn.execute(
      "INSERT INTO debts (order_id, customer_id, amount, status) VALUES (1, 1, 100000, 'faol')"));
}

// orderId is fixed at 1 because every test seeds exactly one order, which gets id 1; paymentType
// defaults to Naqd.
Reply pay(TestApp& t, const char* command, int64_t amount, const char* type = "Naqd") {
  return t.call(command, json{{"orderId", 1}, {"amount", amount}, {"paymentType", type}}.dump());
}

// paid|debt|status of order 1, then amount|status of each of its debts rows.
std::string money_state(TestApp& t) {
  // Building the state in SQL reduces each check to one string compare; the debts half joins every
  // row of order 1 with ", ", so extra rows show up.
  return t.scalar(
             "SELECT paid_amount || '|' || debt_amount || '|' || status FROM orders WHERE id = 1") +
         " / " +
         t.scalar(
             "SELECT group_concat(amount || '|' || status, ', ') FROM debts WHERE order_id = 1");
}

}  // namespace

// Traced through the steps: 40000 gives debt 60000; 60000 more reaches paid 100000 and debt 0,
// closing the row as yopilgan; 5000 more gives debt -5000, still closed; -15000 gives paid 90000
// and debt 10000, active again. The first payment also moves the status from To'lov kutilmoqda to
// Yangi.
TEST(Payments, SequenceRecomputesAndMovesTheDebtRow) {
  TestApp t;
  seed_order(t);
  struct Step {
    int64_t amount;
    const char* state;
  };
  for (const Step& s :
       {Step{40000, "40000|60000|Yangi / 60000|faol"}, Step{60000, "100000|0|Yangi / 0|yopilgan"},
        Step{5000, "105000|-5000|Yangi / -5000|yopilgan"},
        // A refund that leaves something owed opens the debt again.
        Step{-15000, "90000|10000|Yangi / 10000|faol"}}) {
    Reply r = pay(t, "add_payment", s.amount);
    ASSERT_TRUE(r.resolved) << r.json;
    // add_payment resolves with JSON null, not with a value.
    EXPECT_EQ(r.json, "null");
    EXPECT_EQ(money_state(t), s.state) << "after " << s.amount;
  }
  // One payments row per call, the refund included.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM payments WHERE order_id = 1"), "4");
}

TEST(Payments, EveryDebtsRowOfTheOrderIsBroughtInLine) {
  TestApp t;
  seed_order(t);
  auto conn = t.raw();
  // A second, closed row with amount 1; after a 30000 payment both rows read 70000|faol, so every
  // debts row of the order is rewritten, not just one.
  ASSERT_TRUE(conn.execute(
      "INSERT INTO debts (order_id, customer_id, amount, status) VALUES (1, 1, 1, 'yopilgan')"));
  ASSERT_TRUE(pay(t, "add_payment", 30000).resolved);
  EXPECT_EQ(money_state(t), "30000|70000|Yangi / 70000|faol, 70000|faol");
}

TEST(Payments, ZeroAmountStillCountsAsAPayment) {
  TestApp t;
  seed_order(t);
  // Zero is accepted: a payments row is written, the status still becomes Yangi, and the audit row
  // is added with a NULL user_id, shown as 'null' by COALESCE.
  ASSERT_TRUE(pay(t, "add_payment", 0, "Click").resolved);
  EXPECT_EQ(money_state(t), "0|100000|Yangi / 100000|faol");
  EXPECT_EQ(t.scalar("SELECT amount || '|' || payment_type FROM payments"), "0|Click");
  EXPECT_EQ(t.scalar("SELECT COALESCE(user_id, 'null') || '|' || action || '|' || details "
                     "FROM audit_logs"),
            "null|TO'LOV QILINDI|Buyurtma #1 uchun to'lov qabul qilindi. Summa: 0, Tur: Click");
}

TEST(Payments, StatusMoves) {
  struct Case {
    const char* command;
    const char* from;
    const char* to;
  };
  // add_payment keeps Yakunlandi and Ishlab chiqarishda unchanged, while process_corporate_payment
  // sets Yangi from each status tried. Each case gets a fresh TestApp, so the seed never collides
  // with earlier rows.
  for (const Case& c : {Case{"add_payment", "Yakunlandi", "Yakunlandi"},
                        Case{"add_payment", "Ishlab chiqarishda", "Ishlab chiqarishda"},
                        Case{"process_corporate_payment", "Yakunlandi", "Yangi"},
                        Case{"process_corporate_payment", "Ishlab chiqarishda", "Yangi"},
                        Case{"process_corporate_payment", "To'lov kutilmoqda", "Yangi"}}) {
    TestApp t;
    seed_order(t, c.from);
    ASSERT_TRUE(pay(t, c.command, 100000, "Perechisleniya").resolved) << c.command;
    EXPECT_EQ(money_state(t), std::string("100000|0|") + c.to + " / 0|yopilgan")
        << c.command << " from " << c.from;
  }
}

TEST(Payments, CorporatePaymentAudit) {
  TestApp t;
  seed_order(t);
  // A negative amount is accepted, and it appears as -250 in the audit details under the corporate
  // action text.
  ASSERT_TRUE(pay(t, "process_corporate_payment", -250, "Perechisleniya").resolved);
  EXPECT_EQ(t.scalar("SELECT COALESCE(user_id, 'null') || '|' || action || '|' || details "
                     "FROM audit_logs"),
            "null|YURIDIK TO'LOV QABUL QILINDI|Buyurtma #1 yuridik to'lovi qabul qilindi. Summa: "
            "-250, Tur: Perechisleniya");
}

TEST(Payments, MissingOrderChangesNothing) {
  TestApp t;
  for (const char* command : {"add_payment", "process_corporate_payment"}) {
    // No order 77 exists, so the payments insert violates the foreign key and the command rejects
    // with SQLite's message.
    Reply r = t.call(command, R"({"orderId":77,"amount":1000,"paymentType":"Naqd"})");
    EXPECT_FALSE(r.resolved);
    EXPECT_EQ(r.error(), "FOREIGN KEY constraint failed");
  }
  // Neither command left a payments or audit row behind.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM payments"), "0");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM audit_logs"), "0");
}

TEST(Payments, AFailingStepRollsBackThePaymentRow) {
  TestApp t;
  seed_order(t);
  // The last statement of the transaction fails; the payment row and the
  // recomputed amounts written before it must go too.
  auto conn = t.raw();
  // The trigger aborts every UPDATE on debts, so the transaction fails only after the payment
  // insert and the order update have already run.
  ASSERT_TRUE(conn.execute(
      "CREATE TRIGGER no_debt_update BEFORE UPDATE ON debts BEGIN SELECT RAISE(ABORT, 'debts "
      "locked'); END"));
  for (const char* command : {"add_payment", "process_corporate_payment"}) {
    Reply r = pay(t, command, 40000);
    EXPECT_EQ(r.error(), "debts locked") << command;
    // The order's amounts and status, To'lov kutilmoqda included, are back to the seed, so the
    // order update was rolled back too.
    EXPECT_EQ(money_state(t), "0|100000|To'lov kutilmoqda / 100000|faol") << command;
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM payments"), "0");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM audit_logs"), "0");
  // The connection is not left inside a transaction.
  ASSERT_TRUE(conn.execute("DROP TRIGGER no_debt_update"));
  // Starting again from the seed, 40000 gives 40000|60000, so neither failed attempt left any
  // effect.
  ASSERT_TRUE(pay(t, "add_payment", 40000).resolved);
  EXPECT_EQ(money_state(t), "40000|60000|Yangi / 60000|faol");
}

TEST(Payments, FailedAuditInsertStillSucceeds) {
  TestApp t;
  seed_order(t);
  auto conn = t.raw();
  // Every audit insert aborts, yet the command still resolves and the payment stays: an audit
  // failure is neither reported to the caller nor undoes the payment.
  ASSERT_TRUE(conn.execute(
      "CREATE TRIGGER no_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'no'); END"));
  Reply r = pay(t, "add_payment", 100000);
  EXPECT_TRUE(r.resolved) << r.json;
  EXPECT_EQ(money_state(t), "100000|0|Yangi / 0|yopilgan");
}

TEST(Debts, ListNewestFirstWithDefaults) {
  TestApp t;
  // An empty table lists as [], not as an error.
  EXPECT_EQ(t.call("get_debts").json, "[]");
  seed_order(t);
  auto conn = t.raw();
  ASSERT_TRUE(
      conn.execute("UPDATE debts SET created_at = '2024-05-01 10:00:00', deadline = "
                   "'2024-06-01T12:00', notes = 'n'"));
  ASSERT_TRUE(conn.execute(
      "INSERT INTO debts (order_id, customer_id, amount, deadline, created_at, status, notes) "
      "VALUES (1, 1, 500, NULL, '2024-05-02 10:00:00', NULL, NULL)"));
  // Left out: an unreadable amount. Filled in: an unreadable creation time.
  ASSERT_TRUE(conn.execute(
      "INSERT INTO debts (order_id, customer_id, amount, created_at) VALUES (1, 1, 'x', "
      "'2024-05-03 10:00:00'), (1, 1, 7, NULL)"));
  // Order is newest created_at first, and id 4 with NULL created_at comes last as "". Id 3, whose
  // amount 'x' cannot be read, is left out even though it is the newest. A NULL status reads as
  // "faol", while NULL deadline and notes stay null.
  Reply r = t.call("get_debts");
  ASSERT_TRUE(r.resolved) << r.json;
  EXPECT_EQ(r.json,
            R"([{"id":2,"order_id":1,"customer_name":"Anvar","customer_phone":"+998901112233",)"
            R"("amount":500,"deadline":null,"created_at":"2024-05-02 10:00:00","status":"faol",)"
            R"("notes":null},)"
            R"({"id":1,"order_id":1,"customer_name":"Anvar","customer_phone":"+998901112233",)"
            R"("amount":100000,"deadline":"2024-06-01T12:00","created_at":"2024-05-01 10:00:00",)"
            R"("status":"faol","notes":"n"},)"
            R"({"id":4,"order_id":1,"customer_name":"Anvar","customer_phone":"+998901112233",)"
            R"("amount":7,"deadline":null,"created_at":"","status":"faol","notes":null}])");
}

TEST(Debts, RowsWithoutTheirCustomerAreNotListed) {
  TestApp t;
  seed_order(t);
  auto conn = t.raw();
  // With foreign keys off, a debts row can point at the missing customer 99; the listing drops it
  // and returns only id 1.
  ASSERT_TRUE(conn.execute("PRAGMA foreign_keys = OFF"));
  ASSERT_TRUE(conn.execute("INSERT INTO debts (order_id, customer_id, amount) VALUES (1, 99, 5)"));
  Reply r = t.call("get_debts");
  ASSERT_TRUE(r.resolved);
  ASSERT_EQ(r.value().size(), 1u);
  EXPECT_EQ(r.value()[0]["id"], 1);
}

// Sums and debts at the 64-bit edges wrap around like the order totals: the
// order stays readable and listed, every amount an integer.
TEST(Payments, AmountsAtThe64BitEdgesWrap) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t price;
    std::vector<int64_t> payments;
    const char* money;  // paid|debt|status of the order / its debts row
  };
  const Case cases[] = {
      // The recomputed debt overflows: kMin - 10.
      {kMin, {10}, "10|9223372036854775798|Yangi / 9223372036854775798|faol"},
      // The sum of the payments overflows: kMax + 2.
      {5,
       {kMax, 2},
       "-9223372036854775807|-9223372036854775804|Yangi / -9223372036854775804|yopilgan"},
      {kMax, {-1}, "-1|-9223372036854775808|Yangi / -9223372036854775808|yopilgan"},
  };
  for (const Case& c : cases) {
    TestApp t;
    ASSERT_TRUE(t.call("create_customer", R"({"name":"Anvar","phone":"1"})").resolved);
    Reply created = t.call(
        "create_order",
        json{{"customerId", 1},
             {"items", json::array({{{"service_id", 1}, {"quantity", 1}, {"price", c.price}}})},
             {"paymentType", "nasiya"}}
            .dump());
    ASSERT_TRUE(created.resolved) << created.json;
    // A total of 0 or less writes no debts row; give it one to follow.
    if (c.price <= 0) {
      ASSERT_TRUE(t.raw().execute(
          "INSERT INTO debts (order_id, customer_id, amount, status) VALUES (1, 1, 0, 'faol')"));
    }
    for (int64_t amount : c.payments) {
      Reply r = pay(t, "add_payment", amount);
      ASSERT_TRUE(r.resolved) << r.json;
    }
    EXPECT_EQ(money_state(t), c.money) << c.price;
    // typeof shows the wrapped values were stored as integers, not turned into REAL.
    EXPECT_EQ(t.scalar("SELECT typeof(paid_amount) || typeof(debt_amount) FROM orders"),
              "integerinteger");
    EXPECT_EQ(t.scalar("SELECT group_concat(typeof(amount)) FROM debts"), "integer");

    Reply detail = t.call("get_order_by_id", R"({"orderId":1})");
    ASSERT_TRUE(detail.resolved) << detail.json;
    EXPECT_EQ(detail.value()["total_amount"], c.price);
    Reply list = t.call("get_active_orders");
    ASSERT_TRUE(list.resolved) << list.json;
    ASSERT_EQ(list.value().size(), 1u) << list.json;
    // The listed debt must match the stored integer digit for digit, so nothing was rounded
    // through a double on the way out.
    EXPECT_EQ(std::to_string(list.value()[0]["debt_amount"].get<int64_t>()),
              t.scalar("SELECT debt_amount FROM orders"));
  }
}

// A REAL that an older version left in debt_amount still reads by the
// column rule: the detail fails on it and the list leaves the order out.
TEST(Payments, StoredRealDebtKeepsItsReadRule) {
  TestApp t;
  seed_order(t);
  // The detail read fails on this REAL in column 6 with an error, while the list quietly drops the
  // order.
  ASSERT_TRUE(t.raw().execute("UPDATE orders SET debt_amount = -9.2233720368547758e18"));
  EXPECT_EQ(t.call("get_order_by_id", R"({"orderId":1})").error(),
            "Invalid column type Real at index: 6, name: debt_amount");
  EXPECT_EQ(t.call("get_active_orders").json, "[]");
  // A payment recomputes the debt as an integer again.
  ASSERT_TRUE(pay(t, "add_payment", 100).resolved);
  // The debt is recomputed from the total, 100000 - 100 = 99900, without reading the stored REAL,
  // and it is written as an integer, so the detail reads again.
  EXPECT_EQ(money_state(t), "100|99900|Yangi / 99900|faol");
  EXPECT_TRUE(t.call("get_order_by_id", R"({"orderId":1})").resolved);
}
