// Another account's crowd against the local command service, for the
// service tests and bench/rpc/crowd_bench: connections that never finish a
// head, opened again whenever the server ends one.
#ifndef BROVAN_TESTS_SHELL_TEST_CROWD_H_
#define BROVAN_TESTS_SHELL_TEST_CROWD_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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

#endif  // BROVAN_TESTS_SHELL_TEST_CROWD_H_
