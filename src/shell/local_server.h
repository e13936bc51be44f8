// The process's own HTTP server on 127.0.0.1: it serves the embedded page
// files to the window and answers POST /api/rpc, the local command service
// that runs the pages' command envelope through the command handler on the
// local database.
//
// It only serves this user and its own origin: a connection from another
// user's process, or from a socket no process holds any more, is refused
// when it is accepted (http_service.h); a request whose Host is not
// 127.0.0.1:<port> (DNS rebinding) or whose Origin is foreign is refused,
// and /api/rpc takes only a POST of JSON up to 1 MiB, nested at most 512
// deep. Every request is read by one strict parser (http_request.h): a
// head it cannot read one way only is refused and its connection closed.
// Nothing refused reaches the command handler.
//
// The server is event driven (one thread): an idle or slow connection
// holds no thread, and a connection whose command is running waits for the
// command's reply, so neither a slow client nor a slow order sync service
// holds other requests up. Commands run on a small pool of the server's
// own; page files are answered from memory on the server's thread.
#ifndef BROVAN_SHELL_LOCAL_SERVER_H_
#define BROVAN_SHELL_LOCAL_SERVER_H_

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "command_interface/rpc_envelope.h"
#include "lib/app_handle.h"
#include "lib/command_result.h"
#include "lib/task_runtime.h"
#include "lib/unique_fd.h"
#include "shell/app_builder.h"
#include "shell/http_request.h"
#include "shell/page_files.h"

class HttpService;
class HttpResponder;
struct HttpRequest;

inline constexpr size_t kMaxRpcBodyBytes = 1024 * 1024;
// Per connection: a request head that does not fit is refused with 431.
inline constexpr size_t kConnectionMemoryBytes = 64 * 1024;

// The refusal texts, shared with the tests.
namespace rpc_text {
extern const char kForeignUser[];
extern const char kForeignHost[];
extern const char kForeignOrigin[];
extern const char kMethod[];
extern const char kContentType[];
extern const char kTooDeep[];
extern const char kTooLarge[];
extern const char kClosing[];
}  // namespace rpc_text

struct LocalServerLimits {
  // Connections served at once, and as many again waiting for their first
  // head: far more than any stray process holds by accident.
  size_t connections = 4096;
  std::chrono::milliseconds head_deadline = std::chrono::seconds(5);
};

class LocalServer {
 public:
  using Limits = LocalServerLimits;
  LocalServer(PageTable pages, AppHandle app, CommandHandler handler, Limits limits = {});
  // Stops serving; commands still waiting are answered 503 first.
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Binds 127.0.0.1:`port` (0 picks a free one); fails when it is taken.
  // Connections wait in the listen queue until start().
  CommandResult<void> bind(int port);
  int port() const { return port_; }
  std::string origin() const;

  // Serves from a thread of its own until stop() or destruction.
  CommandResult<void> start();
  void stop();

  // Commands wait for this: the setup hook has registered the state.
  void set_ready();
  // The setup hook failed: waiting and later commands are answered with
  // an error instead of waiting forever.
  void abandon(const std::string& reason);

 private:
  // Host, Origin, method and media type, from the head alone.
  std::optional<HttpAnswer> screen(const HttpHead& head) const;
  std::optional<HttpAnswer> serve(HttpRequest& request, const HttpResponder& responder);
  void start_command(std::string body, const HttpResponder& responder);
  // False when the server was abandoned; `reason` is then why.
  bool wait_ready(std::string& reason);

  PageStore pages_;
  AppHandle app_;
  CommandHandler handler_;
  uid_t served_user_;
  Limits limits_;
  UniqueFd listening_;
  int port_ = 0;
  std::unique_ptr<HttpService> service_;
  std::mutex ready_mutex_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  std::string abandoned_;
  // Last, so they are joined first: their tasks use the members above.
  std::unique_ptr<TaskRuntime> commands_;
  std::unique_ptr<TaskRuntime> long_commands_;
};

#endif  // BROVAN_SHELL_LOCAL_SERVER_H_
