#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "support/test_app.h"

namespace {

// "value|type" of the one-column `sql`'s first row.
std::string value_and_type(db::Connection& conn, const std::string& sql) {
  std::string out;
  auto r = conn.query("SELECT quote(v) || '|' || typeof(v) FROM (SELECT (" + sql + ") AS v)", {},
                      [&](const db::Row& row) -> CommandResult<void> {
                        auto v = row.get_text(0);
                        if (!v) return fail(std::move(v.error()));
                        out = *v;
                        return {};
                      });
  if (!r) return "ERROR: " + r.error();
  return out;
}

class WrappingFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = db::Connection::open(dir.path() / "w.sqlite");
    ASSERT_TRUE(c) << c.error();
    conn.emplace(std::move(*c));
  }
  std::string eval(const std::string& expr) { return value_and_type(*conn, "SELECT " + expr); }
  TempDir dir;
  std::optional<db::Connection> conn;
};

}  // namespace

TEST_F(WrappingFunctions, WrapWhereSqliteOverflows) {
  struct Case {
    const char* expr;
    const char* want;
  };
  const Case cases[] = {
      {"wrapping_add(9223372036854775807, 1)", "-9223372036854775808|integer"},
      {"wrapping_sub(-9223372036854775808, 10)", "9223372036854775798|integer"},
      {"wrapping_sub(0, -9223372036854775808)", "-9223372036854775808|integer"},
      {"wrapping_add(-9223372036854775808, -9223372036854775808)", "0|integer"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.want) << c.expr;
  // SQLite's own operator turns the same difference into a REAL.
  EXPECT_TRUE(eval("-9223372036854775808 - 10").ends_with("|real"));
}

TEST_F(WrappingFunctions, AgreeWithSqliteWhereNothingOverflows) {
  // Operands of every storage class, texts and blobs read by their numeric
  // prefix as SQLite's arithmetic reads them.
  const char* operands[] = {"5",       "-3",     "1.5",     "NULL", "'7'",     "' 7 '", "'abc'",
                            "'12abc'", "'1.5x'", "x'3132'", "0",    "-2.25e3", "''"};
  for (const char* a : operands) {
    for (const char* b : operands) {
      std::string pair = std::string(a) + ", " + b;
      EXPECT_EQ(eval(std::string("wrapping_add(") + pair + ")"), eval(std::string(a) + " + " + b))
          << pair;
      EXPECT_EQ(eval(std::string("wrapping_sub(") + pair + ")"), eval(std::string(a) + " - " + b))
          << pair;
    }
  }
}

TEST_F(WrappingFunctions, SumWrapsAndOtherwiseMatchesSum) {
  ASSERT_TRUE(conn->execute_batch(
      "CREATE TABLE t (g INTEGER, x);"
      "INSERT INTO t VALUES (1, 9223372036854775807), (1, 2);"               // overflows
      "INSERT INTO t VALUES (2, -9223372036854775808), (2, -1);"             // overflows
      "INSERT INTO t VALUES (3, 10), (3, NULL), (3, -4);"                    // plain
      "INSERT INTO t VALUES (4, NULL);"                                      // only NULL
      "INSERT INTO t VALUES (5, 2), (5, 2.5);"                               // a REAL
      "INSERT INTO t VALUES (6, '12abc'), (6, 2);"                           // a text
      "INSERT INTO t VALUES (7, 9223372036854775807), (7, 1), (7, 0.5);"));  // REAL past overflow
  EXPECT_EQ(value_and_type(*conn, "SELECT wrapping_sum(x) FROM t WHERE g = 1"),
            "-9223372036854775807|integer");
  EXPECT_EQ(value_and_type(*conn, "SELECT wrapping_sum(x) FROM t WHERE g = 2"),
            "9223372036854775807|integer");
  // SQLite's SUM fails on those two groups.
  EXPECT_EQ(value_and_type(*conn, "SELECT SUM(x) FROM t WHERE g = 1"), "ERROR: integer overflow");
  // A REAL among them gives the floating-point sum, also past an integer
  // overflow (where SUM fails).
  EXPECT_TRUE(
      value_and_type(*conn, "SELECT wrapping_sum(x) FROM t WHERE g = 7").ends_with("e+18|real"));
  for (int g = 3; g <= 6; ++g) {
    std::string where = " FROM t WHERE g = " + std::to_string(g);
    EXPECT_EQ(value_and_type(*conn, "SELECT wrapping_sum(x)" + where),
              value_and_type(*conn, "SELECT SUM(x)" + where))
        << "group " << g;
  }
  // No rows at all: NULL, as SUM gives.
  EXPECT_EQ(value_and_type(*conn, "SELECT wrapping_sum(x) FROM t WHERE g = 99"), "NULL|null");
  // Grouped, every group on its own.
  std::string groups;
  ASSERT_TRUE(conn->query("SELECT g, wrapping_sum(x) FROM t WHERE g IN (1, 3) GROUP BY g", {},
                          [&](const db::Row& row) -> CommandResult<void> {
                            groups += std::to_string(*row.get_int(0)) + "=" +
                                      std::to_string(*row.get_int(1)) + ";";
                            return {};
                          }));
  EXPECT_EQ(groups, "1=-9223372036854775807;3=6;");
}
