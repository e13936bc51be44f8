/*
 * Checks the stored database against rules that the commands must keep, and returns one text per
 * broken rule, or an empty list when every rule holds. SQLite's own integrity and foreign key
 * checks run first. Next come SQL queries that must return no rows: amount columns of integer
 * type, and debts rows that match their order. Last, check_orders recomputes each order's paid,
 * debt and total amounts in C++ from its payment and item rows. A query that fails is reported as
 * a broken rule of its own, so the rules after it still run.
 */
#include "invariants.h"

#include <map>

#include "commands/orders.h"

namespace {

// The rows of `sql` joined as "a|b|c; ..." (the first ten), with their count.
struct Rows {
  size_t count = 0;
  std::string sample;
  std::string error;
};

// Counts every row but samples only the first ten, with each column cut to 80 bytes and SQL NULL
// written as "NULL". A prepare or step error ends the walk with error set and count holding the
// rows seen so far.
Rows rows_of(db::Connection& conn, const std::string& sql) {
  Rows out;
  auto stmt = conn.prepare(sql);
  if (!stmt) {
    out.error = stmt.error();
    return out;
  }
  for (;;) {
    auto more = stmt->step();
    if (!more) {
      out.error = more.error();
      return out;
    }
    if (!*more) return out;
    // Rows past the tenth are still stepped, so count is exact even though the sample stops
    // growing.
    if (++out.count > 10) continue;
    sqlite3_stmt* s = stmt->raw();
    std::string line;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      if (i) line += '|';
      const unsigned char* v = sqlite3_column_text(s, i);
      // sqlite3_column_text gives integers and reals as text and returns null only for SQL NULL.
      line += v ? std::string(reinterpret_cast<const char*>(v)).substr(0, 80) : "NULL";
    }
    out.sample += (out.sample.empty() ? "" : "; ") + line;
  }
}

// A rule holds when its query returns no rows. A failed query is reported apart from a violation,
// so an error never reads as a pass.
void expect_none(std::vector<std::string>& broken, db::Connection& conn, const char* rule,
                 const std::string& sql) {
  Rows r = rows_of(conn, sql);
  if (!r.error.empty())
    broken.push_back(std::string(rule) + ": the check failed: " + r.error);
  else if (r.count)
    broken.push_back(std::string(rule) + ": " + std::to_string(r.count) + " rows, e.g. " +
                     r.sample);
}

// The money rules of each order, computed here from the stored rows rather
// than by the statements under test: paid_amount is the sum of its
// payments, debt_amount the total minus that, total_amount the total of its
// items (all wrapping around at 64 bits).
void check_orders(std::vector<std::string>& broken, db::Connection& conn) {
  struct Order {
    int64_t total, paid, debt;
  };
  std::map<int64_t, Order> orders;
  std::map<int64_t, uint64_t> payments;
  std::map<int64_t, std::vector<CartItem>> items;
  // Unreadable amounts are left to the integer rule.
  auto r = conn.query("SELECT id, total_amount, paid_amount, debt_amount FROM orders", {},
                      [&](const db::Row& row) -> CommandResult<void> {
                        if (auto f = row.read<int64_t, int64_t, int64_t, int64_t>()) {
                          auto [id, total, paid, debt] = *f;
                          orders[id] = {.total = total, .paid = paid, .debt = debt};
                        }
                        return {};
                      });
  if (r)
    r = conn.query("SELECT order_id, amount FROM payments", {},
                   [&](const db::Row& row) -> CommandResult<void> {
                     if (auto f = row.read<int64_t, int64_t>())
                       payments[std::get<0>(*f)] += static_cast<uint64_t>(std::get<1>(*f));
                     return {};
                   });
  if (r)
    r = conn.query("SELECT order_id, quantity, price FROM order_items", {},
                   [&](const db::Row& row) -> CommandResult<void> {
                     // Quantity is read as a double and price as an integer; a row that does not
                     // read so is skipped and adds nothing to its order's total.
                     auto f = row.read<int64_t, double, int64_t>();
                     if (!f) return {};
                     auto [order, quantity, price] = *f;
                     CartItem item;
                     item.quantity = quantity;
                     item.price = price;
                     items[order].push_back(item);
                     return {};
                   });
  if (!r) {
    broken.push_back("order money: the check failed: " + r.error());
    return;
  }
  struct Rule {
    const char* name;
    size_t count = 0;
    std::string sample;
  };
  Rule paid_rule{"paid_amount is the sum of the order's payments", 0, ""};
  Rule debt_rule{"debt_amount is total_amount minus paid_amount", 0, ""};
  Rule total_rule{"total_amount is the total of the order's items", 0, ""};
  auto note = [](Rule& rule, const std::string& what) {
    if (++rule.count <= 10) rule.sample += (rule.sample.empty() ? "" : "; ") + what;
  };
  for (const auto& [id, o] : orders) {
    // payments[id] and items[id] give 0 and an empty list for an order with neither, so such an
    // order must store a paid amount of 0 and the total of no items.
    int64_t paid = static_cast<int64_t>(payments[id]);
    if (o.paid != paid)
      note(paid_rule,
           std::to_string(id) + ": " + std::to_string(o.paid) + " vs " + std::to_string(paid));
    // The subtraction wraps as unsigned; for example, total 5 and paid 7 give an expected debt of
    // -2.
    int64_t debt =
        static_cast<int64_t>(static_cast<uint64_t>(o.total) - static_cast<uint64_t>(o.paid));
    if (o.debt != debt)
      note(debt_rule,
           std::to_string(id) + ": " + std::to_string(o.debt) + " vs " + std::to_string(debt));
    int64_t total = order_total(items[id]);
    if (o.total != total)
      note(total_rule,
           std::to_string(id) + ": " + std::to_string(o.total) + " vs " + std::to_string(total));
  }
  for (const Rule* rule : {&paid_rule, &debt_rule, &total_rule})
    if (rule->count)
      broken.push_back(std::string(rule->name) + ": " + std::to_string(rule->count) +
                       " orders, e.g. " + rule->sample);
}

}  // namespace

std::vector<std::string> check_database(db::Connection& conn) {
  std::vector<std::string> broken;
  Rows integrity = rows_of(conn, "PRAGMA integrity_check");
  // A sound database answers with the single row "ok"; anything else, or an error, is reported
  // with what came back.
  if (!integrity.error.empty() || integrity.count != 1 || integrity.sample != "ok")
    broken.push_back("integrity_check: " + integrity.error + integrity.sample);
  expect_none(broken, conn, "foreign_key_check", "PRAGMA foreign_key_check");

  // Every amount column holds integers only.
  const char* amounts[][2] = {
      {"orders", "total_amount"},      {"orders", "paid_amount"}, {"orders", "debt_amount"},
      {"payments", "amount"},          {"debts", "amount"},       {"expenses", "amount"},
      {"employee_payments", "amount"}, {"order_items", "price"},  {"services", "price"},
      {"users", "base_salary"}};
  // Each query selects the rows whose column type is not integer, so a REAL, TEXT or NULL amount
  // each count as broken.
  for (const auto& [table, column] : amounts)
    expect_none(broken, conn, (std::string(table) + "." + column + " is an integer").c_str(),
                std::string("SELECT id, typeof(") + column + "), " + column + " FROM " + table +
                    " WHERE typeof(" + column + ") <> 'integer'");

  // IS NOT compares NULLs as values, so a NULL amount or status against an order's debt also
  // breaks the rule. A debt of zero or less must be 'yopilgan', and a positive one 'faol'.
  expect_none(broken, conn, "debts rows follow their order's debt",
              "SELECT d.id, d.amount, d.status, o.debt_amount FROM debts d JOIN orders o ON o.id "
              "= d.order_id WHERE d.amount IS NOT o.debt_amount OR d.status IS NOT CASE WHEN "
              "o.debt_amount <= 0 THEN 'yopilgan' ELSE 'faol' END");
  check_orders(broken, conn);
  return broken;
}
