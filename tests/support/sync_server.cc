#include "support/sync_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "lib/http_status.h"

namespace {

int listen_on_loopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 256) != 0) {
    close(fd);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t start = s.find_first_not_of(" \t");
  return start == std::string::npos ? "" : s.substr(start);
}

// Reads one request; false when the peer went away first.
bool read_request(int fd, RecordedRequest& req) {
  std::string data;
  char buf[4096];
  size_t head_end;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
  }
  std::string head = data.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  size_t sp1 = request_line.find(' ');
  size_t sp2 = request_line.find(' ', sp1 + 1);
  req.method = request_line.substr(0, sp1);
  req.path = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t content_length = 0;
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t next = head.find("\r\n", pos);
    if (next == std::string::npos) next = head.size();
    std::string line = head.substr(pos, next - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      std::string value = trim(line.substr(colon + 1));
      if (strcasecmp(name.c_str(), "Content-Length") == 0) content_length = std::stoul(value);
      req.headers.emplace_back(std::move(name), std::move(value));
    }
    pos = next + 2;
  }
  req.body = data.substr(head_end + 4);
  while (req.body.size() < content_length) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    req.body.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void send_all(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

const char* phrase(int status) {
  const char* known = http_reason_phrase(status);
  return known != nullptr ? known : "Status";
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  return "";
}

SyncServer::SyncServer() {
  listen_fd_ = listen_on_loopback(&port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

SyncServer::~SyncServer() {
  stopping_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  shutdown(listen_fd_, SHUT_RDWR);
  acceptor_.join();
  close(listen_fd_);
  for (auto& t : connections_) t.join();
}

std::string SyncServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void SyncServer::respond(int status, std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = Mode::kRespond;
  status_ = status;
  delay_ = delay;
}

void SyncServer::hang() {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = Mode::kHang;
  released_ = false;
}

void SyncServer::close_connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = Mode::kClose;
}

void SyncServer::release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    mode_ = Mode::kRespond;
    status_ = 200;
    delay_ = std::chrono::milliseconds(0);
  }
  changed_.notify_all();
}

std::vector<RecordedRequest> SyncServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t SyncServer::request_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool SyncServer::wait_for_requests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void SyncServer::accept_loop() {
  for (;;) {
    int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0 || stopping_) {
      if (fd >= 0) close(fd);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.push_back(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void SyncServer::serve(int fd) {
  RecordedRequest req;
  bool ok = read_request(fd, req);
  Mode mode;
  int status;
  std::chrono::milliseconds delay;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ok) requests_.push_back(req);
    changed_.notify_all();
    mode = mode_;
    if (ok && mode == Mode::kHang) {
      changed_.wait(lock, [&] { return released_; });
      mode = Mode::kRespond;
    }
    status = status_;
    delay = delay_;
  }
  if (ok && mode == Mode::kRespond) {
    if (delay.count() > 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait_for(lock, delay, [&] { return stopping_.load(); });
    }
    send_all(fd, "HTTP/1.1 " + std::to_string(status) + " " + phrase(status) +
                     "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  }
  close(fd);
}

int unused_loopback_port() {
  int port = 0;
  int fd = listen_on_loopback(&port);
  close(fd);
  return port;
}
