#include "db/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "db/db_state.h"
#include "db/password.h"
#include "db/schema.h"
#include "lib/settings.h"
#include "lib/startup_trace.h"

namespace {

// Every statement after the schema batch is attempted and its error
// dropped: a failing migration is the normal outcome on every start after
// the first.
void run_tolerant(db::Connection& conn, std::string_view sql,
                  std::initializer_list<db::Value> params = {}) {
  (void)conn.execute(sql, params);
}

struct DefaultService {
  const char* name;
  int64_t price;
};

constexpr DefaultService kDefaultServices[] = {
    {"A4 Oq-qora nusxa", 500},  {"A4 Rangli nusxa", 1500},      {"A3 Oq-qora nusxa", 1000},
    {"A3 Rangli nusxa", 3000},  {"Vizitka (100 ta)", 45000},    {"Banner (1 kv.m)", 35000},
    {"Oracal (1 kv.m)", 40000}, {"Buklet / Flayer (A4)", 2500}, {"Foto chop etish 10x15", 2000},
    {"A4 Laminatsiya", 3000},   {"Pereplyot (Prujina)", 15000},
};

using StoredForm = CommandResult<std::string>;

constexpr const char* kSetAdminPassword =
    "UPDATE users SET password_hash = ?1 WHERE username = 'admin'";

struct EarlyHash {
  std::mutex mutex;
  std::condition_variable written_cv;
  std::optional<std::shared_future<StoredForm>> result;   // started, not yet taken
  std::optional<std::shared_future<StoredForm>> pending;  // taken, its write still to come
};

// Never destroyed: the hashing thread may still run when the process ends.
EarlyHash& early_hash() {
  static EarlyHash* e = new EarlyHash;
  return *e;
}

bool arrived(const std::shared_future<StoredForm>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void seed(db::Connection& conn) {
  std::optional<std::shared_future<StoredForm>> early;
  {
    std::lock_guard lock(early_hash().mutex);
    early.swap(early_hash().result);  // taken once: a later start hashes anew
  }
  // With the account there, the password's write is all the three
  // administrator seeds still do (the two inserts find it): it can follow
  // when its hash arrives, the users commands waiting for it meanwhile.
  auto admins = conn.query_int("SELECT COUNT(*) FROM users WHERE username = 'admin'");
  bool later = early && !arrived(*early) && admins && *admins > 0;
  if (later) {
    std::lock_guard lock(early_hash().mutex);
    early_hash().pending = early;
  }

  // One stored form per start, shared by the three writes of the
  // administrator's password. Should hashing itself fail, the seeds that
  // need it are skipped like any other failed seed.
  StoredForm stored = fail("written later");
  if (!later) stored = early ? early->get() : hash_password(settings().initial_admin_password);

  auto users = conn.query_int("SELECT COUNT(*) FROM users");
  if (stored && (!users || *users == 0))
    run_tolerant(conn, "INSERT INTO users (username, password_hash, role) VALUES (?1, ?2, ?3)",
                 {std::string_view("admin"), std::string_view(*stored), std::string_view("admin")});

  run_tolerant(conn,
               "INSERT OR IGNORE INTO services (id, name, price) VALUES (0, 'Boshqa (Maxsus)', 0)");

  auto services = conn.query_int("SELECT COUNT(*) FROM services");
  if (!services || *services < 2)
    for (const auto& s : kDefaultServices)
      run_tolerant(conn, "INSERT INTO services (name, price) VALUES (?1, ?2)",
                   {std::string_view(s.name), s.price});

  if (stored) {
    run_tolerant(
        conn,
        "INSERT OR IGNORE INTO users (username, password_hash, role) VALUES ('admin', ?1, 'admin')",
        {std::string_view(*stored)});
    run_tolerant(conn, kSetAdminPassword, {std::string_view(*stored)});
    trace_startup("admin-password-written");
  }
}

void write_admin_password(DbState& state, const std::shared_future<StoredForm>& hash) {
  const StoredForm& stored = hash.get();
  if (stored)
    if (auto db = state.lock()) {
      run_tolerant(db->conn(), kSetAdminPassword, {std::string_view(*stored)});
      trace_startup("admin-password-written");
    }
  std::lock_guard lock(early_hash().mutex);
  early_hash().pending.reset();
  early_hash().written_cv.notify_all();
}

}  // namespace

void start_admin_password_hash() {
  auto promise = std::make_shared<std::promise<StoredForm>>();
  std::shared_future<StoredForm> result = promise->get_future().share();
  try {
    std::thread([promise, password = settings().initial_admin_password] {
      promise->set_value(hash_password(password));
      trace_startup("admin-password-hashed");
    }).detach();
  } catch (const std::system_error&) {
    return;  // no thread: the seed hashes it itself
  }
  std::lock_guard lock(early_hash().mutex);
  early_hash().result = std::move(result);
}

void write_pending_admin_password(DbState& state) {
  std::optional<std::shared_future<StoredForm>> pending;
  {
    std::lock_guard lock(early_hash().mutex);
    pending = early_hash().pending;
  }
  if (!pending) return;
  try {
    std::thread([&state, hash = *pending] { write_admin_password(state, hash); }).detach();
  } catch (const std::system_error&) {
    write_admin_password(state, *pending);
  }
}

void await_admin_password() {
  std::unique_lock lock(early_hash().mutex);
  early_hash().written_cv.wait(lock, [] { return !early_hash().pending; });
}

CommandResult<std::filesystem::path> user_app_data_dir(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / identifier;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / identifier;
  return fail("neither XDG_DATA_HOME nor HOME is set");
}

std::filesystem::path database_path(const App& app) {
  auto dir = app.resolve_app_data_dir();
  return (dir ? *dir : std::filesystem::path(".")) / kDatabaseFileName;
}

CommandResult<db::Connection> open_and_prepare(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code ignored;  // a folder that cannot be made shows as a failed open
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  auto conn = db::Connection::open(path);
  if (!conn) return fail(std::move(conn.error()));
  trace_startup("db-opened");
  if (auto r = conn->execute_batch(kSchemaBatch); !r) return fail(std::move(r.error()));
  for (const char* sql : kMigrations) run_tolerant(*conn, sql);
  for (const char* sql : kSpeedIndexes) run_tolerant(*conn, sql);
  trace_startup("db-migrated");
  seed(*conn);
  trace_startup("db-seeded");
  return conn;
}

namespace {

// Owner only; a missing file is left to be created (under the process's
// umask) and tightened afterwards.
void restrict_to_owner(const std::filesystem::path& path, mode_t mode) {
  (void)::chmod(path.c_str(), mode);
}

void restrict_database_files(const std::filesystem::path& db) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    restrict_to_owner(db.string() + suffix, 0600);
}

}  // namespace

CommandResult<db::Connection> init_database(const App& app) {
  std::filesystem::path path = database_path(app);
  // Only the application's own folder: never the working directory that
  // stands in when no data folder can be resolved.
  if (app.resolve_app_data_dir()) {
    std::error_code ignored;  // a folder that cannot be made shows as a failed open
    std::filesystem::create_directories(path.parent_path(), ignored);
    restrict_to_owner(path.parent_path(), 0700);
  }
  restrict_database_files(path);
  auto conn = open_and_prepare(path);
  if (conn) restrict_database_files(path);
  return conn;
}

CommandResult<void> quick_check_file(const std::filesystem::path& path) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close(handle);
    return fail(std::move(text));
  }
  sqlite3_stmt* stmt = nullptr;
  std::string finding;
  rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* first = sqlite3_column_text(stmt, 0);
    finding = first ? reinterpret_cast<const char*>(first) : "";
  } else {
    finding = sqlite3_errmsg(handle);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
  if (finding != "ok") return fail(std::move(finding));
  return {};
}
