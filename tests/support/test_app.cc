#include "support/test_app.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "command_interface/dispatcher.h"
#include "db/database.h"

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "brovan-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string Reply::error() const {
  auto v = nlohmann::json::parse(json);
  return v.is_string() ? v.get<std::string>() : json;
}

TestApp::AwaitAdminPassword::~AwaitAdminPassword() { await_admin_password(); }

TestApp::TestApp() : temp_(std::in_place) { open(temp_->path()); }

TestApp::TestApp(const std::filesystem::path& data_dir) { open(data_dir); }

void TestApp::open(const std::filesystem::path& data_dir) {
  data_dir_ = data_dir;
  auto dir = data_dir_;
  app_ = std::make_shared<App>([dir]() -> CommandResult<std::filesystem::path> { return dir; },
                               std::make_shared<TaskRuntime>(4));
  auto conn = init_database(*app_);
  if (!conn) throw std::runtime_error("init_database: " + conn.error());
  app_->manage_state(std::make_unique<DbState>(std::move(*conn)));
  write_pending_admin_password(state());
}

Reply TestApp::call(const std::string& name, const std::optional<std::string>& args,
                    std::chrono::milliseconds timeout) {
  struct Slot {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Reply reply;
  };
  auto slot = std::make_shared<Slot>();
  CommandCall call;
  call.name = name;
  if (args) call.args = nlohmann::json::parse(*args);
  call.reply = ReplyChannel([slot](bool resolved, std::string json) {
    std::lock_guard<std::mutex> lock(slot->m);
    slot->reply.resolved = resolved;
    slot->reply.json = std::move(json);
    slot->done = true;
    slot->cv.notify_all();
  });
  bool handled = dispatch_command(app_, call);
  std::unique_lock<std::mutex> lock(slot->m);
  if (!handled) return Reply{};
  if (!slot->cv.wait_for(lock, timeout, [&] { return slot->done; })) {
    ADD_FAILURE() << "no reply to " << name << " within the time-out";
    return Reply{true, false, "\"no reply\""};
  }
  Reply r = std::move(slot->reply);
  r.handled = true;
  return r;
}

db::Connection TestApp::raw() const {
  auto conn = db::Connection::open(db_path());
  if (!conn) throw std::runtime_error(conn.error());
  return std::move(*conn);
}

std::string TestApp::scalar(const std::string& sql) const {
  auto conn = raw();
  auto stmt = conn.prepare(sql);
  if (!stmt) return "ERROR: " + stmt.error();
  auto more = stmt->step();
  if (!more) return "ERROR: " + more.error();
  if (!*more) return "NO ROW";
  sqlite3_stmt* s = stmt->raw();
  if (sqlite3_column_type(s, 0) == SQLITE_NULL) return "NULL";
  return reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
}
