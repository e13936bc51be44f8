// Test fixtures: an application over a database in a fresh temporary
// folder, and command calls through the dispatcher that wait for their
// reply, as the bridge and the local command service make them.
#ifndef BROVAN_TESTS_SUPPORT_TEST_APP_H_
#define BROVAN_TESTS_SUPPORT_TEST_APP_H_

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_state.h"
#include "lib/app_handle.h"

// A temporary folder removed with its contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Reply {
  bool handled = false;   // false: the dispatcher did not know the name
  bool resolved = false;  // resolved (true) or rejected (false)
  std::string json;       // the JSON text of the value or of the error
  // The rejection's text, decoded from its JSON string.
  std::string error() const;
  nlohmann::json value() const { return nlohmann::json::parse(json); }
};

class TestApp {
 public:
  // Opens and prepares brovantelsima.sqlite in a new temporary folder and
  // registers its DbState.
  TestApp();
  explicit TestApp(const std::filesystem::path& data_dir);

  const AppHandle& app() const { return app_; }
  DbState& state() { return *app_->lookup_managed_state<DbState>(); }
  std::filesystem::path db_path() const { return data_dir_ / "brovantelsima.sqlite"; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Dispatches `name` with `args` (JSON text, or nullopt for a raw-bytes
  // payload) and waits for the reply (up to `timeout`).
  Reply call(const std::string& name, const std::optional<std::string>& args = "{}",
             std::chrono::milliseconds timeout = std::chrono::seconds(60));

  // A second connection to the same file, for checking what was stored.
  db::Connection raw() const;

  // Runs `sql` on a second connection and returns the first column of the
  // first row as text ("NULL" for null).
  std::string scalar(const std::string& sql) const;

 private:
  void open(const std::filesystem::path& data_dir);
  std::optional<TempDir> temp_;
  std::filesystem::path data_dir_;
  AppHandle app_;
  // Destroyed before app_: an administrator password still to be written
  // on this state is written first.
  struct AwaitAdminPassword {
    ~AwaitAdminPassword();
  } await_admin_password_;
};

#endif  // BROVAN_TESTS_SUPPORT_TEST_APP_H_
