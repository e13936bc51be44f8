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
    if (++out.count > 10) continue;
    sqlite3_stmt* s = stmt->raw();
    std::string line;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      if (i) line += '|';
      const unsigned char* v = sqlite3_column_text(s, i);
      line += v ? std::string(reinterpret_cast<const char*>(v)).substr(0, 80) : "NULL";
    }
    out.sample += (out.sample.empty() ? "" : "; ") + line;
  }
}

void expect_none(std::vector<std::string>& broken, db::Connection& conn, const char* rule,
                 const std::string& sql) {
  Rows r = rows_of(conn, sql);
  if (!r.error.empty())
    broken.push_back(std::string(rule) + ": the check failed: " + r.error);
  else if (r.count)
    broken.push_back(std::string(rule) + ": " + std::to_string(r.count) + " rows, e.g. " +
                     r.sample);
}

// Orders whose total differs from the total of their stored items.
void check_totals(std::vector<std::string>& broken, db::Connection& conn) {
  std::map<int64_t, std::vector<CartItem>> items;
  std::map<int64_t, int64_t> totals;
  auto r = conn.query("SELECT id, total_amount FROM orders", {},
                      [&](const db::Row& row) -> CommandResult<void> {
                        auto id = row.get_int(0);
                        auto total = row.get_int(1);
                        if (id && total) totals[*id] = *total;  // the type rule reports others
                        return {};
                      });
  if (r)
    r = conn.query("SELECT order_id, quantity, price FROM order_items", {},
                   [&](const db::Row& row) -> CommandResult<void> {
                     auto order = row.get_int(0);
                     auto quantity = row.get_double(1);
                     auto price = row.get_int(2);
                     if (!order || !quantity || !price)
                       return fail("unreadable item: " + (!order      ? order.error()
                                                          : !quantity ? quantity.error()
                                                                      : price.error()));
                     CartItem item;
                     item.quantity = *quantity;
                     item.price = *price;
                     items[*order].push_back(item);
                     return {};
                   });
  if (!r) {
    broken.push_back("order totals: the check failed: " + r.error());
    return;
  }
  size_t count = 0;
  std::string sample;
  for (const auto& [id, total] : totals) {
    int64_t want = order_total(items[id]);
    if (want == total) continue;
    if (++count <= 10)
      sample += (sample.empty() ? "" : "; ") + std::to_string(id) + ": stored " +
                std::to_string(total) + ", items " + std::to_string(want);
  }
  if (count) broken.push_back("order totals: " + std::to_string(count) + " orders, e.g. " + sample);
}

}  // namespace

std::vector<std::string> check_database(db::Connection& conn) {
  std::vector<std::string> broken;
  Rows integrity = rows_of(conn, "PRAGMA integrity_check");
  if (!integrity.error.empty() || integrity.count != 1 || integrity.sample != "ok")
    broken.push_back("integrity_check: " + integrity.error + integrity.sample);
  expect_none(broken, conn, "foreign_key_check", "PRAGMA foreign_key_check");

  // Every amount column holds integers only.
  const char* amounts[][2] = {
      {"orders", "total_amount"},      {"orders", "paid_amount"}, {"orders", "debt_amount"},
      {"payments", "amount"},          {"debts", "amount"},       {"expenses", "amount"},
      {"employee_payments", "amount"}, {"order_items", "price"},  {"services", "price"},
      {"users", "base_salary"}};
  for (const auto& [table, column] : amounts)
    expect_none(broken, conn, (std::string(table) + "." + column + " is an integer").c_str(),
                std::string("SELECT id, typeof(") + column + "), " + column + " FROM " + table +
                    " WHERE typeof(" + column + ") <> 'integer'");

  expect_none(broken, conn, "paid_amount is the sum of the order's payments",
              "SELECT id, paid_amount FROM orders o WHERE paid_amount IS NOT (SELECT "
              "COALESCE(wrapping_sum(amount), 0) FROM payments WHERE order_id = o.id)");
  expect_none(broken, conn, "debt_amount is total_amount minus paid_amount",
              "SELECT id, total_amount, paid_amount, debt_amount FROM orders WHERE debt_amount IS "
              "NOT wrapping_sub(total_amount, paid_amount)");
  expect_none(broken, conn, "debts rows follow their order's debt",
              "SELECT d.id, d.amount, d.status, o.debt_amount FROM debts d JOIN orders o ON o.id "
              "= d.order_id WHERE d.amount IS NOT o.debt_amount OR d.status IS NOT CASE WHEN "
              "o.debt_amount <= 0 THEN 'yopilgan' ELSE 'faol' END");
  check_totals(broken, conn);
  return broken;
}
