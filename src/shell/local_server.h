// The process's own HTTP server on 127.0.0.1: it serves the embedded page
// files to the window and answers POST /api/rpc, the local command service
// that runs the pages' command envelope through the command handler on the
// local database.
//
// It only serves its own origin: a request whose Host is not
// 127.0.0.1:<port> (DNS rebinding) or whose Origin is foreign is refused,
// and /api/rpc takes only a POST of JSON up to 1 MiB. Nothing refused
// reaches the command handler.
#ifndef BROVAN_SHELL_LOCAL_SERVER_H_
#define BROVAN_SHELL_LOCAL_SERVER_H_

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lib/app_handle.h"
#include "lib/command_result.h"
#include "shell/app_builder.h"
#include "shell/page_files.h"

namespace httplib {
class Server;
}

inline constexpr size_t kMaxRpcBodyBytes = 1024 * 1024;

// An HTTP answer of the command service: status and JSON body.
struct RpcAnswer {
  int status = 200;
  std::string body;
};

// Runs one envelope body ({"command", "payload", "companyId"}) through
// `handler` and waits for its reply. Maps the few keys in which the pages
// differ from the command table and refuses the commands that only the
// remote service knows. `body` has passed the transport checks.
RpcAnswer run_rpc_envelope(const AppHandle& app, const CommandHandler& handler,
                           const std::string& body);

// The refusal texts, shared with the tests.
namespace rpc_text {
std::string remote_only(const std::string& command);
extern const char kForeignHost[];
extern const char kForeignOrigin[];
extern const char kMethod[];
extern const char kContentType[];
extern const char kNotJson[];
extern const char kTooLarge[];
extern const char kNoCommand[];
}  // namespace rpc_text

class LocalServer {
 public:
  LocalServer(PageTable pages, AppHandle app, CommandHandler handler);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Binds 127.0.0.1:`port` (0 picks a free one); fails when it is taken.
  CommandResult<void> bind(int port);
  int port() const { return port_; }
  std::string origin() const;

  // Serves on a thread of its own until stop() or destruction.
  void start();
  void stop();

  // Commands wait for this: the setup hook has registered the state.
  void set_ready();
  // The setup hook failed: waiting and later commands are answered with
  // an error instead of waiting forever.
  void abandon(const std::string& reason);

 private:
  // False when the server was abandoned.
  bool wait_ready();
  PageTable pages_;
  AppHandle app_;
  CommandHandler handler_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex ready_mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  std::string abandoned_;
};

#endif  // BROVAN_SHELL_LOCAL_SERVER_H_
