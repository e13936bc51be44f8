// The local server's transport: acceptor threads that take the
// connections off the listening socket and settle whose they are, and one
// thread that reads each of the owner's requests with the one parser of
// http_request.h and writes the answers. Nothing else reads the socket, so
// no request is judged by one reading and served by another.
//
// - A connection is taken only from a live socket of the owner's account
//   (peer_owner.h, asked once per batch accepted): any other is answered
//   `foreign` and closed without a byte of it read, a second after its
//   accept, so that a crowd which reconnects at once cannot keep the listen
//   queue full; one whose client has already closed is reset at once. None
//   of them reaches the serving thread, and several acceptors share the
//   queue, so another account's flood of connections takes more than one
//   core's time from the owner's before the queue fills.
// - A head must be whole within the head deadline (the first from the
//   accept, a later one from its first byte) and within the connection's
//   memory (431); its body must be whole within the idle time-out of the
//   head, however it is spaced; between requests a kept-alive connection
//   may idle for the idle time-out.
// - At most `connections` heads are awaited at once and `connections`
//   connections served; more are closed on accept.
// - A refused head, a body out of form or too large is answered and the
//   connection closed; what the client still sends is read and dropped for
//   a moment, so the answer is not lost to a reset.
// - A request whose answer comes later (a command) holds no thread: its
//   connection waits, and the answer may come from any thread.
#ifndef BROVAN_SHELL_HTTP_SERVICE_H_
#define BROVAN_SHELL_HTTP_SERVICE_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "lib/command_result.h"
#include "lib/unique_fd.h"
#include "shell/http_request.h"

struct HttpRequest {
  HttpHead head;
  std::string body;
};

// Raises the soft limit of open files towards `wanted`; returns what the
// process may now open.
size_t raise_open_file_limit(size_t wanted);

// Answers one request from any thread, once; later answers, and answers
// to a connection that has gone, are dropped.
class HttpResponder {
 public:
  struct Inbox;
  HttpResponder(std::shared_ptr<Inbox> inbox, uint64_t connection, uint64_t request)
      : inbox_(std::move(inbox)), connection_(connection), request_(request) {}
  void answer(HttpAnswer answer) const;

 private:
  std::shared_ptr<Inbox> inbox_;
  uint64_t connection_;
  uint64_t request_;
};

struct HttpServiceOptions {
  uid_t owner = 0;
  size_t connections = 4096;
  // Threads that take connections off the listen queue and settle whose
  // they are, beside the one that serves them.
  size_t accept_threads = 4;
  std::chrono::milliseconds head_deadline{5000};
  std::chrono::milliseconds idle_timeout{30000};
  size_t max_head_bytes = 64 * 1024;
  size_t max_body_bytes = 1024 * 1024;
  HttpAnswer foreign;    // to another account's connection
  HttpAnswer too_large;  // to a body over max_body_bytes
};

class HttpService {
 public:
  // Called with each sound head before its body is read: an answer that
  // refuses the request, or nullopt to read the body and serve it. A refused
  // body is still read (and dropped) unless the client waits for
  // "100 Continue"; then the answer comes instead and the connection ends.
  using Screen = std::function<std::optional<HttpAnswer>(const HttpHead&)>;
  // Called with each whole request: its answer, or nullopt when
  // `responder` answers later.
  using Serve = std::function<std::optional<HttpAnswer>(HttpRequest&, const HttpResponder&)>;

  // Serves `listening` (bound, listening, non-blocking) from a thread of its
  // own; fails when the thread's resources cannot be had.
  static CommandResult<std::unique_ptr<HttpService>> start(UniqueFd listening,
                                                           HttpServiceOptions options,
                                                           Screen screen, Serve serve);
  // Stops serving: every connection still waiting for an answer gets
  // `waiting_answer` first, then all are closed.
  void stop(const HttpAnswer& waiting_answer);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

 private:
  class Loop;
  class Acceptor;
  HttpService(UniqueFd listening, std::unique_ptr<Loop> loop);
  void halt(const std::optional<HttpAnswer>& waiting_answer);
  UniqueFd listen_;
  std::unique_ptr<Loop> loop_;
  std::vector<std::unique_ptr<Acceptor>> acceptors_;
  std::thread thread_;
  std::vector<std::thread> accept_threads_;
};

#endif  // BROVAN_SHELL_HTTP_SERVICE_H_
