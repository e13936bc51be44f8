#include "commands/maintenance.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "db/database.h"
#include "lib/text_format.h"

namespace {

// The operating system's text of a failure: its description and number.
std::string os_error_text(const std::error_code& ec) {
  return text::format("{} (os error {})", ec.message(), ec.value());
}

bool path_exists(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The local date and time as 20240501_093005.
std::string local_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
  return std::string(buf, n);
}

constexpr const char* kClearedTables[] = {
    "customers",  "orders",         "order_items",
    "payments",   "status_history", "inventory_transactions",
    "audit_logs", "expenses",       "employee_payments",
    "sync_queue", "debts",
};

}  // namespace

CommandResult<std::string> backup_database(const AppHandle& app, std::string target_folder) {
  std::filesystem::path source = database_path(*app);
  if (!path_exists(source)) return fail("Ma'lumotlar bazasi fayli topilmadi.");

  std::string name = text::format("kadoreq_backup_{}.sqlite", local_stamp());
  std::filesystem::path folder(target_folder);
  if (!path_exists(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("Zaxira papkasini yaratishda xatolik: " + os_error_text(ec));
  }
  std::filesystem::path destination = folder / name;

  // Every write to the file happens under the state's lock, so holding it
  // keeps the copy from catching a write half done. A poisoned lock admits
  // no writer either, so the copy goes ahead without it.
  std::optional<DbGuard> guard;
  if (DbState* state = app->lookup_managed_state<DbState>()) {
    auto locked = state->lock();
    if (locked) guard.emplace(std::move(*locked));
  }
  std::error_code ec;
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing,
                             ec);
  guard.reset();
  if (ec) return fail("Nusxa ko'chirishda xatolik: " + os_error_text(ec));
  return destination.string();
}

CommandResult<int64_t> archive_old_orders(DbState& state, int64_t days_old) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  // The day count is an integer, so writing it into the text can only ever
  // add digits and a sign. A negative count gives "--N days", which SQLite
  // rejects as a modifier: the date is null and nothing qualifies.
  std::string sql = text::format(
      "UPDATE orders SET is_archived = 1 WHERE created_at <= date('now', '-{} days') AND "
      "is_archived = 0 AND status IN ('Yakunlandi', 'Tugatildi')",
      days_old);
  auto changed = (*db)->execute(sql);
  if (!changed) return fail(std::move(changed.error()));
  return *changed;
}

CommandResult<void> clear_database_data(DbState& state) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  auto r = (*db)->execute("PRAGMA foreign_keys = OFF");
  if (!r) return fail(std::move(r.error()));
  // Each table is emptied on its own; one that fails stays as it was and the
  // others are still cleared. Dropping the counter row restarts its ids at 1.
  for (const char* table : kClearedTables) {
    (void)(*db)->execute(text::format("DELETE FROM {}", table));
    (void)(*db)->execute("DELETE FROM sqlite_sequence WHERE name = ?1", {std::string_view(table)});
  }
  r = (*db)->execute("PRAGMA foreign_keys = ON");
  if (!r) return fail(std::move(r.error()));
  return {};
}
