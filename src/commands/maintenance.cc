#include "commands/maintenance.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "db/database.h"
#include "records/vocabulary.h"

namespace {

// The operating system's text of a failure: its description and number.
std::string os_error_text(const std::error_code& ec) {
  return fmt::format("{} (os error {})", ec.message(), ec.value());
}

bool path_exists(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::error_code last_os_error() { return std::error_code(errno, std::system_category()); }

// The local date and time as 20240501_093005.
std::string local_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  size_t n = std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S", &local);
  return std::string(buf, n);
}

// SQLite's failure as the operating system's text where one caused it (a
// full disk reads as ENOSPC), else SQLite's own message.
std::string sqlite_failure(sqlite3* db, int code) {
  if ((code & 0xff) == SQLITE_FULL)
    return os_error_text(std::error_code(ENOSPC, std::system_category()));
  int os = db ? sqlite3_system_errno(db) : 0;
  if (os != 0) return os_error_text(std::error_code(os, std::system_category()));
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? msg : sqlite3_errstr(code);
}

constexpr int kAllPages = -1;

using StepRunner = std::function<CommandResult<int>(const std::function<int()>&)>;

// Copies the database of `source` into a new file at `destination` with
// SQLite's online backup, `pages` at a time; `step` (when given) wraps each
// step, so a caller can hold a lock for a step and let others in between.
CommandResult<void> copy_pages(sqlite3* source, const std::filesystem::path& destination, int pages,
                               const StepRunner& step) {
  sqlite3* dest = nullptr;
  auto close_dest = [&] { sqlite3_close(dest); };
  if (sqlite3_open_v2(destination.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    std::string why = sqlite_failure(dest, sqlite3_errcode(dest));
    close_dest();
    return fail(std::move(why));
  }
  // The copy in progress is thrown away whole on a failure: no journal
  // beside it.
  sqlite3_exec(dest, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  // Nor a sync inside the last step, under the caller's lock: the caller
  // forces the whole file to disk once the copy is done.
  sqlite3_exec(dest, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  if (backup == nullptr) {
    std::string why = sqlite_failure(dest, sqlite3_errcode(dest));
    close_dest();
    return fail(std::move(why));
  }
  int rc = SQLITE_OK;
  while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    // Another process's write lock on the file (a tool, say): wait it out.
    if (rc != SQLITE_OK) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto one = [&] { return sqlite3_backup_step(backup, pages); };
    CommandResult<int> r = step ? step(one) : CommandResult<int>(one());
    if (!r) {
      sqlite3_backup_finish(backup);
      close_dest();
      return fail(std::move(r.error()));
    }
    rc = *r;
  }
  int finished = sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) rc = finished;
  std::string why = rc == SQLITE_OK ? "" : sqlite_failure(dest, rc);
  if (rc == SQLITE_OK && sqlite3_close(dest) != SQLITE_OK) {
    why = sqlite_failure(dest, sqlite3_errcode(dest));
    sqlite3_close_v2(dest);
  } else if (rc != SQLITE_OK) {
    close_dest();
  }
  if (!why.empty()) return fail(std::move(why));
  return {};
}

constexpr const char* kClearedTables[] = {
    "customers",  "orders",         "order_items",
    "payments",   "status_history", "inventory_transactions",
    "audit_logs", "expenses",       "employee_payments",
    "sync_queue", "debts",
};

}  // namespace

CommandResult<void> backup_in_steps(DbState& state, const std::filesystem::path& destination,
                                    int pages_per_step,
                                    const std::function<void()>& between_steps) {
  sqlite3* source = nullptr;
  {
    auto db = state.lock();
    if (!db) return fail(std::move(db.error()));
    source = (*db)->raw();
  }
  bool first = true;
  return copy_pages(source, destination, pages_per_step,
                    [&](const std::function<int()>& one) -> CommandResult<int> {
                      if (!first) {
                        if (between_steps) between_steps();
                        // Long enough for a waiting command to take the lock.
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                      }
                      first = false;
                      auto db = state.lock();
                      if (!db) return fail(std::move(db.error()));
                      return one();
                    });
}

CommandResult<std::string> backup_database(const AppHandle& app, std::string target_folder) {
  std::filesystem::path source = database_path(*app);
  if (!path_exists(source)) return fail("Ma'lumotlar bazasi fayli topilmadi.");

  std::string name = fmt::format("kadoreq_backup_{}.sqlite", local_stamp());
  std::filesystem::path folder(target_folder);
  if (!path_exists(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("Zaxira papkasini yaratishda xatolik: " + os_error_text(ec));
  }
  std::filesystem::path destination = folder / name;

  // The copy is made under a temporary name beside its destination and
  // takes the real name only once it is complete and SQLite finds it
  // sound: a failed backup (a full disk, say) leaves no truncated file
  // that looks like a backup, and an earlier backup of the same name
  // stays until the new one is good.
  std::string pattern = (folder / ("." + name + ".part-XXXXXX")).string();
  int out = ::mkstemp(pattern.data());  // 0600, created here and nowhere else
  if (out < 0) return fail("Nusxa ko'chirishda xatolik: " + os_error_text(last_os_error()));
  std::filesystem::path temporary(pattern);
  auto discard = [&](const std::string& why) {
    ::unlink(temporary.c_str());
    return fail("Nusxa ko'chirishda xatolik: " + why);
  };

  // Every write to the file happens under the state's lock, so each step
  // holds it and no step catches a write half done; a write between steps
  // reaches the copy too. A poisoned lock admits no writer either, so the
  // copy goes ahead without it, from a connection of its own.
  CommandResult<void> copied;
  DbState* state = app->lookup_managed_state<DbState>();
  if (state && !state->poisoned()) {
    copied = backup_in_steps(*state, temporary);
  } else {
    sqlite3* source_db = nullptr;
    if (sqlite3_open_v2(source.c_str(), &source_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      copied = fail(sqlite_failure(source_db, sqlite3_errcode(source_db)));
    else
      copied = copy_pages(source_db, temporary, kAllPages, nullptr);
    sqlite3_close(source_db);
  }
  std::error_code ec;
  if (copied && ::fsync(out) != 0) ec = last_os_error();
  if (::close(out) != 0 && !ec) ec = last_os_error();
  if (!copied) return discard(copied.error());
  if (ec) return discard(os_error_text(ec));
  if (auto sound = quick_check_file(temporary); !sound) return discard(sound.error());
  if (::rename(temporary.c_str(), destination.c_str()) != 0)
    return discard(os_error_text(last_os_error()));
  return destination.string();
}

CommandResult<int64_t> archive_old_orders(DbState& state, int64_t days_old) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  // The day count is an integer, so writing it into the text can only ever
  // add digits and a sign. A negative count gives "--N days", which SQLite
  // rejects as a modifier: the date is null and nothing qualifies.
  // The three finished statuses: the desks' "Yakunlash" and the two that
  // earlier versions and the remote service write.
  std::string sql = fmt::format(
      "UPDATE orders SET is_archived = 1 WHERE created_at <= date('now', '-{} days') AND "
      "is_archived = 0 AND status IN ('{}', '{}', '{}')",
      days_old, OrderStatus::kFinished, OrderStatus::kDone, OrderStatus::kCompletedAtDesk);
  auto changed = (*db)->execute(sql);
  if (!changed) return fail(std::move(changed.error()));
  return *changed;
}

CommandResult<void> clear_database_data(DbState& state) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  // SQLite ignores this switch inside a transaction: off before it begins,
  // on again after it has ended.
  auto r = (*db)->execute("PRAGMA foreign_keys = OFF");
  if (!r) return fail(std::move(r.error()));
  // One transaction, so that a kill or a crash half-way leaves every table
  // as it was, never orders without their customers. A table that fails
  // stays as it was (only its statement is undone) and the others are still
  // cleared. Dropping the counter row restarts its ids at 1.
  auto cleared = [&]() -> CommandResult<void> {
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) return fail(std::move(tx.error()));
    for (const char* table : kClearedTables) {
      for (auto step : {(*db)->execute(fmt::format("DELETE FROM {}", table)),
                        (*db)->execute("DELETE FROM sqlite_sequence WHERE name = ?1",
                                       {std::string_view(table)})}) {
        // A full disk or an I/O error can end the whole transaction; what
        // came after it must not commit on its own.
        if (!step && !(*db)->in_transaction()) return fail(std::move(step.error()));
      }
    }
    return tx->commit();
  }();
  r = (*db)->execute("PRAGMA foreign_keys = ON");
  if (!cleared) return fail(std::move(cleared.error()));
  if (!r) return fail(std::move(r.error()));
  return {};
}

void tidy_backups_folder(const App& app) {
  auto dir = app.resolve_app_data_dir();
  if (!dir) return;
  std::filesystem::path folder = *dir / "backups";
  if (::chmod(folder.c_str(), 0700) != 0) return;  // none yet
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    std::error_code kind;
    if (!entry.is_regular_file(kind)) continue;
    if (is_backup_part_name(name))
      ::unlink(entry.path().c_str());
    else
      ::chmod(entry.path().c_str(), 0600);
  }
}

bool is_backup_part_name(std::string_view name) {
  // ".kadoreq_backup_YYYYMMDD_HHMMSS.sqlite.part-XXXXXX", as backup_database
  // names its copy in progress.
  constexpr std::string_view kHead = ".kadoreq_backup_", kMiddle = ".sqlite.part-";
  constexpr size_t kStamp = 15, kSuffix = 6;
  if (name.size() != kHead.size() + kStamp + kMiddle.size() + kSuffix) return false;
  if (name.substr(0, kHead.size()) != kHead) return false;
  std::string_view stamp = name.substr(kHead.size(), kStamp);
  for (size_t i = 0; i < kStamp; ++i)
    if (i == 8 ? stamp[i] != '_' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
      return false;
  if (name.substr(kHead.size() + kStamp, kMiddle.size()) != kMiddle) return false;
  for (char c : name.substr(name.size() - kSuffix))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}
