/*
 * Checks record::read_record, which fills an OrderItem or OrderDetail from one row returned by a
 * query on a connection opened with ":memory:". Columns are taken in the order of the record's
 * fields. A mask from record::lenient names the fields whose unreadable column yields an empty
 * value rather than failing the row. Results are compared as to_json text, so a mismatch shows
 * every field at once.
 */
#include "records/record_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The item read from one SELECT's row, or "error: <text>".
std::string item_from(const char* select) {
  auto conn = db::Connection::open(":memory:");
  // EXPECT rather than ASSERT, because gtest's ASSERT needs a function returning void.
  EXPECT_TRUE(conn) << conn.error();
  // The mask is built at compile time from field names. Per the cases below, a lenient integer
  // that cannot be read becomes 0, and a lenient optional becomes null.
  constexpr uint64_t kLenient = record::lenient<OrderItem>({"service_id", "unit", "custom_name"});
  // The SELECT runs with no bound parameters, and its single row goes to the lambda. An error from
  // the read becomes the query's error.
  auto item = conn->query_row<OrderItem>(select, {}, [&](const db::Row& row) {
    return record::read_record<OrderItem>(row, kLenient);
  });
  if (!item) return "error: " + item.error();
  return to_json(*item);
}

TEST(RecordReader, ReadsColumnsInTheFormsOrder) {
  struct Case {
    const char* what;
    const char* select;
    const char* expected;
  };
  // An integer 3 in quantity is widened to 3.0. A text value in the strict price column fails the
  // row, and the message carries the column's index and name. When several columns are bad, the
  // lowest index is reported: service_name at index 2, ahead of quantity and price.
  const Case cases[] = {
      {"every column readable",
       "SELECT 5, 3, 'Banner (Laminatsiya bilan)', 2.5, 123456789, 'kv.m', NULL",
       R"j({"id":5,"service_id":3,"service_name":"Banner (Laminatsiya bilan)","quantity":2.5,)j"
       R"("price":123456789,"unit":"kv.m","custom_name":null})"},
      {"a whole quantity widened from an integer", "SELECT 1, 0, 'A3', 3, -1000, NULL, 'Stend'",
       R"({"id":1,"service_id":0,"service_name":"A3","quantity":3.0,"price":-1000,"unit":null,)"
       R"("custom_name":"Stend"})"},
      {"lenient columns unreadable read as empty values", "SELECT 2, 'x', 'A3', 1.0, 3000, 7, 4.5",
       R"({"id":2,"service_id":0,"service_name":"A3","quantity":1.0,"price":3000,"unit":null,)"
       R"("custom_name":null})"},
      {"a strict column unreadable fails the row",
       "SELECT 2, 3, 'A3', 1.0, 'uch ming' AS price, NULL, NULL",
       "error: Invalid column type Text at index: 4, name: price"},
      {"the first unreadable column's error wins",
       "SELECT 2, 3, 44 AS service_name, 'bir', 'uch ming', NULL, NULL",
       "error: Invalid column type Integer at index: 2, name: service_name"},
  };
  for (const Case& c : cases) EXPECT_EQ(item_from(c.select), c.expected) << c.what;
}

TEST(RecordReader, AListFieldTakesNoColumn) {
  auto conn = db::Connection::open(":memory:");
  ASSERT_TRUE(conn) << conn.error();
  // Fourteen selected values fill the fourteen scalar fields. items takes no column and stays
  // empty. The blob in task_description is not a string, so the lenient mask turns it into null.
  auto detail = conn->query_row<OrderDetail>(
      "SELECT 7, 1, 'Ali', '+998901234567', 987654321, 0, 987654321, 'Yangi', NULL, 2, "
      "X'00', 'nasiya', NULL, '2026-12-17 14:05:09'",
      {}, [](const db::Row& row) {
        return record::read_record<OrderDetail>(row,
                                                record::lenient<OrderDetail>({"task_description"}));
      });
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(to_json(*detail),
            R"({"id":7,"customer_id":1,"customer_name":"Ali","customer_phone":"+998901234567",)"
            R"("total_amount":987654321,"paid_amount":0,"debt_amount":987654321,"status":"Yangi",)"
            R"("deadline":null,"designer_id":2,"task_description":null,"payment_type":"nasiya",)"
            R"("debt_deadline":null,"created_at":"2026-12-17 14:05:09","items":[]})");
}

}  // namespace
