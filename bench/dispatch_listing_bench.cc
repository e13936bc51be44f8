// A listing of 10,000 rows through dispatch_command (argument decoding, the
// body, the record writer) beside the same query stepped raw through the
// SQLite C API with no JSON, in one run. Target: at most 2x the raw time.
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "best_of.h"
#include "command_interface/dispatcher.h"
#include "lib/allocator.h"
#include "support/test_app.h"

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 30;

}  // namespace

int main() {
  tune_allocator();  // as the application does at start-up
  TestApp t;
  {
    auto conn = t.raw();
    (void)conn.execute("BEGIN");
    for (int i = 0; i < kRows; ++i)
      (void)conn.execute(
          "INSERT INTO audit_logs (user_id, action, details) VALUES (?1, 'YANGI MIJOZ', ?2)",
          {int64_t{i % 3 == 0 ? 1 : 2}, std::string_view("Mijoz: Ali Valiyev, tel +998901234567")});
    (void)conn.execute("COMMIT");
  }

  size_t json_bytes = 0;
  double via_dispatch = best_ms(kRounds, [&] {
    Reply r = t.call("get_audit_logs");
    json_bytes = r.json.size();
  });

  auto conn = t.raw();
  double raw = best_ms(kRounds, [&] {
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "SELECT a.id, a.user_id, u.username, a.action, a.details, a.created_at\n"
        "FROM audit_logs a\n"
        "LEFT JOIN users u ON a.user_id = u.id\n"
        "ORDER BY a.created_at DESC";
    sqlite3_prepare_v2(conn.raw(), sql, -1, &stmt, nullptr);
    size_t sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      sink += static_cast<size_t>(sqlite3_column_int64(stmt, 0));
      sink += static_cast<size_t>(sqlite3_column_int64(stmt, 1));
      for (int c : {2, 3, 4, 5}) {
        sqlite3_column_text(stmt, c);
        sink += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
      }
    }
    sqlite3_finalize(stmt);
    if (sink == 0) std::puts("");
  });

  std::printf("get_audit_logs over %d rows (best of %d)\n", kRows, kRounds);
  std::printf("  dispatch_command + JSON: %8.3f ms (%zu bytes of JSON)\n", via_dispatch, json_bytes);
  std::printf("  raw C API, no JSON:      %8.3f ms\n", raw);
  std::printf("  ratio: %.2fx (target <= 2.00x)\n", via_dispatch / raw);
  return 0;
}
