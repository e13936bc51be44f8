#include "commands/maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "db/database.h"
#include "lib/text_format.h"
#include "records/vocabulary.h"

namespace {

// The operating system's text of a failure: its description and number.
std::string os_error_text(const std::error_code& ec) {
  return text::format("{} (os error {})", ec.message(), ec.value());
}

bool path_exists(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::error_code last_os_error() { return std::error_code(errno, std::system_category()); }

// Copies `source` into the open file `out`, then forces it to disk.
std::error_code copy_into(const std::filesystem::path& source, int out) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return last_os_error();
  std::error_code ec;
  static constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    ssize_t n = ::read(in, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = last_os_error();
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer.get() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        ec = last_os_error();
        break;
      }
      done += w;
    }
    if (ec) break;
  }
  ::close(in);
  if (!ec && ::fsync(out) != 0) ec = last_os_error();
  return ec;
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

  // Every write to the file happens under the state's lock, so holding it
  // keeps the copy from catching a write half done. A poisoned lock admits
  // no writer either, so the copy goes ahead without it.
  std::optional<DbGuard> guard;
  if (DbState* state = app->lookup_managed_state<DbState>()) {
    auto locked = state->lock();
    if (locked) guard.emplace(std::move(*locked));
  }
  std::error_code ec = copy_into(source, out);
  guard.reset();
  if (::close(out) != 0 && !ec) ec = last_os_error();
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
  std::string sql = text::format(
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
      for (auto step : {(*db)->execute(text::format("DELETE FROM {}", table)),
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
