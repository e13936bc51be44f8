// Another account's crowds against the local command service, for the
// service tests and bench/rpc/crowd_bench: connections that never finish a
// head, opened again whenever the server ends one; connections that each
// send a load of bytes and reconnect when answered; and a flood of connects
// closed as soon as they are made.
#ifndef BROVAN_TESTS_SHELL_TEST_CROWD_H_
#define BROVAN_TESTS_SHELL_TEST_CROWD_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

// A connection to `port` on loopback, or -1.
inline int open_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// `idle` connections that send nothing and `slow` that send one header
// line a second, until `stop_fd` becomes readable; then writes how many
// connections it opened (a long) to `report_fd`. Runs in a child process.
inline void run_crowd(int port, const std::string& host, int idle, int slow, int stop_fd,
                      int report_fd) {
  long opened = 0;
  std::vector<int> fds(static_cast<size_t>(idle + slow), -1);
  std::vector<pollfd> polls(fds.size() + 1);
  std::string first = "POST /api/rpc HTTP/1.1\r\nHost: " + host + "\r\n";
  for (int round = 0;; ++round) {
    for (size_t i = 0; i < fds.size(); ++i) {
      bool trickles = static_cast<int>(i) >= idle;
      if (fds[i] < 0 && (fds[i] = open_loopback(port)) >= 0) {
        ++opened;
        if (trickles) (void)!::send(fds[i], first.data(), first.size(), MSG_NOSIGNAL);
      } else if (fds[i] >= 0 && trickles && round % 10 == 0) {
        std::string line = "X-Line-" + std::to_string(round) + ": a\r\n";
        (void)!::send(fds[i], line.data(), line.size(), MSG_NOSIGNAL);
      }
    }
    for (size_t i = 0; i < fds.size(); ++i) polls[i] = {fds[i], POLLIN, 0};
    polls.back() = {stop_fd, POLLIN, 0};
    ::poll(polls.data(), polls.size(), 100);
    if (polls.back().revents != 0) break;
    for (size_t i = 0; i < fds.size(); ++i)
      if (fds[i] >= 0 && polls[i].revents != 0) {  // answered or ended: open it again
        ::close(fds[i]);
        fds[i] = -1;
      }
  }
  (void)!::write(report_fd, &opened, sizeof opened);
}

// A non-blocking connect to `port` on loopback, under way or made; -1 when
// it could not start.
inline int start_loopback_connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Keeps `count` connections of the kind `on_event` drives until `stop_fd`
// becomes readable: each is started with `opened`, and closed and started
// again when `on_event` (given the connection and its epoll events) says
// it is done. Writes how many it opened (a long) to `report_fd`.
template <typename Opened, typename OnEvent>
void run_connections(int port, int count, uint32_t events, int stop_fd, int report_fd,
                     Opened opened_hook, OnEvent on_event) {
  long opened = 0;
  int ep = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event stop{};
  stop.events = EPOLLIN;
  stop.data.fd = stop_fd;
  ::epoll_ctl(ep, EPOLL_CTL_ADD, stop_fd, &stop);
  auto open_one = [&] {
    int fd = start_loopback_connect(port);
    if (fd < 0) return false;
    ++opened;
    opened_hook(fd);
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    return true;
  };
  int live = 0;
  std::vector<epoll_event> ready(1024);
  for (;;) {
    while (live < count && open_one()) ++live;
    int n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 100);
    bool stopping = false;
    for (int i = 0; i < n; ++i) {
      int fd = ready[static_cast<size_t>(i)].data.fd;
      if (fd == stop_fd) {
        stopping = true;
        continue;
      }
      if (on_event(fd, ready[static_cast<size_t>(i)].events)) {
        ::close(fd);  // leaves the epoll set
        --live;
      }
    }
    if (stopping) break;
  }
  ::close(ep);
  (void)!::write(report_fd, &opened, sizeof opened);
}

// `count` connections that each send `bytes` bytes of a request nobody will
// serve, and are opened again when the server answers or ends them.
inline void run_data_crowd(int port, const std::string& host, int count, size_t bytes, int stop_fd,
                           int report_fd) {
  std::string load =
      "POST /api/rpc HTTP/1.1\r\nHost: " + host +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n";
  load.resize(bytes, 'x');
  std::vector<size_t> sent(65536);
  run_connections(
      port, count, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, stop_fd, report_fd,
      [&](int fd) {
        if (static_cast<size_t>(fd) >= sent.size()) sent.resize(static_cast<size_t>(fd) + 1);
        sent[static_cast<size_t>(fd)] = 0;
      },
      [&](int fd, uint32_t ev) {
        if ((ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) return true;
        size_t& at = sent[static_cast<size_t>(fd)];
        while (at < load.size()) {
          ssize_t n = ::send(fd, load.data() + at, load.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n <= 0) return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
          at += static_cast<size_t>(n);
        }
        return false;  // all sent: wait for the answer
      });
}

// `in_flight` connects under way at once, each closed as soon as it is made
// (or fails), and another started in its place.
inline void run_connect_flood(int port, int in_flight, int stop_fd, int report_fd) {
  run_connections(
      port, in_flight, EPOLLOUT | EPOLLET, stop_fd, report_fd, [](int) {},
      [](int, uint32_t) { return true; });
}

#endif  // BROVAN_TESTS_SHELL_TEST_CROWD_H_
