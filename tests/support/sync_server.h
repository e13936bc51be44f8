// A stand-in for the order sync service: a small HTTP server on loopback
// that records every request (method, path, headers, body) and answers as
// the test tells it: with a status (optionally after a delay), by hanging
// until released, or by closing the connection without an answer.
#ifndef BROVAN_TESTS_SUPPORT_SYNC_SERVER_H_
#define BROVAN_TESTS_SUPPORT_SYNC_SERVER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;

  // The first header of that name (case-insensitive), or "" when absent.
  std::string header(const std::string& name) const;
};

class SyncServer {
 public:
  enum class Mode {
    kRespond,  // answer with status() after delay()
    kHang,     // keep the connection open, unanswered, until release()
    kClose,    // close the connection once the request is read
  };

  // Listens on 127.0.0.1 on a free port.
  SyncServer();
  ~SyncServer();
  SyncServer(const SyncServer&) = delete;
  SyncServer& operator=(const SyncServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string base_url() const;

  void respond(int status, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  void hang();
  void close_connections();
  // Hung requests are answered with 200 from now on.
  void release();

  std::vector<RecordedRequest> requests() const;
  size_t request_count() const;
  // Waits until at least `n` requests have been read.
  bool wait_for_requests(size_t n, std::chrono::milliseconds timeout) const;

 private:
  void accept_loop();
  void serve(int fd);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Mode mode_ = Mode::kRespond;
  int status_ = 200;
  std::chrono::milliseconds delay_{0};
  bool released_ = false;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A port on loopback where nothing listens (bound, then closed).
int unused_loopback_port();

#endif  // BROVAN_TESTS_SUPPORT_SYNC_SERVER_H_
