// Another account's crowds against the local command service, each run as
// one to four processes of its kind:
// - crowd: 600 connections that send nothing and 512 that trickle a header
//   line a second, every one opened again as soon as the server ends it;
// - data: 4,000 connections that each send 256 KiB and reconnect when
//   answered;
// - flood: 2,000 non-blocking connects in flight, each closed as soon as it
//   is made and another started.
// Meanwhile the owner sends a fresh page request and a fresh command
// (get_services) in turn, one every 20 ms, each over a new connection, and
// the latency of each is taken. By default runs no crowd, then crowd x1, x2,
// x4, data x1, flood x1, x2, x4 (45 s each).
//
//   sudo build/bench/crowd_bench [SECONDS] [KIND:PROCESSES...]   (e.g. flood:2)
//
// Targets: the owner's worst under 100 ms beside four crowds, one data
// crowd and one or two floods; none of its connections waiting for a SYN
// retransmit (1 s) beside four floods. Needs root, to run the crowds as
// another account (nobody).
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_interface/dispatcher.h"
#include "shell/embedded_pages.h"
#include "shell/local_server.h"
#include "shell/test_crowd.h"
#include "support/test_app.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uid_t kCrowdUser = 65534;
// Each crowd's connections: those that send nothing, and those that trickle.
constexpr int kIdle = 600, kSlow = 512;

// The kernel's count of connections dropped because a listen queue was full.
long listen_overflows() {
  std::ifstream in("/proc/net/netstat");
  std::string names, values;
  while (std::getline(in, names) && std::getline(in, values)) {
    if (names.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream n(names), v(values);
    std::string name, value;
    while (n >> name && v >> value)
      if (name == "ListenOverflows") return std::atol(value.c_str());
  }
  return -1;
}

// One fresh request's time to its whole answer, in ms; -1 when none came
// within 10 s.
double fresh_request(int port, const std::string& request) {
  auto start = Clock::now();
  int fd = open_loopback(port);
  if (fd < 0) return -1;
  (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string in;
  double took = -1;
  auto deadline = start + std::chrono::seconds(10);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[65536];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    in.append(chunk, static_cast<size_t>(n));
    size_t head = in.find("\r\n\r\n");
    size_t at = in.find("Content-Length: ");
    if (head == std::string::npos || at == std::string::npos ||
        in.compare(0, 12, "HTTP/1.1 200") != 0)
      continue;
    if (in.size() >= head + 4 + std::stoul(in.substr(at + 16))) {
      took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  ::close(fd);
  return took;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

struct Crowd {
  std::string kind;  // "crowd", "data" or "flood"
  int processes = 0;
};

void run_child(const Crowd& crowd, int port, const std::string& host, int stop_fd, int report_fd) {
  rlimit files{16384, 16384};
  ::setrlimit(RLIMIT_NOFILE, &files);
  if (setgid(kCrowdUser) != 0 || setuid(kCrowdUser) != 0) _exit(2);
  if (crowd.kind == "data")
    run_data_crowd(port, host, 4000, 256 * 1024, stop_fd, report_fd);
  else if (crowd.kind == "flood")
    run_connect_flood(port, 2000, stop_fd, report_fd);
  else
    run_crowd(port, host, kIdle, kSlow, stop_fd, report_fd);
}

void measure(LocalServer& server, const Crowd& crowd, std::chrono::seconds duration) {
  int port = server.port();
  std::string host = "127.0.0.1:" + std::to_string(port);
  int stop[2], report[2];
  if (pipe(stop) != 0 || pipe(report) != 0) return;
  std::vector<pid_t> children;
  for (int i = 0; i < crowd.processes; ++i) {
    pid_t child = fork();
    if (child == 0) {
      run_child(crowd, port, host, stop[0], report[1]);
      _exit(0);
    }
    children.push_back(child);
  }
  if (crowd.processes > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  long overflows_before = listen_overflows();

  const std::string page = "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
  const std::string body = R"({"command":"get_services"})";
  const std::string command =
      "POST /api/rpc HTTP/1.1\r\nHost: " + host +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  std::vector<double> pages, commands;
  int timeouts = 0;
  auto end = Clock::now() + duration;
  auto next = Clock::now();
  for (int i = 0; Clock::now() < end; ++i) {
    std::this_thread::sleep_until(next);
    next += std::chrono::milliseconds(20);
    double took = fresh_request(port, i % 2 == 0 ? page : command);
    if (took < 0)
      ++timeouts;
    else
      (i % 2 == 0 ? pages : commands).push_back(took);
    if (next < Clock::now()) next = Clock::now();
  }
  long overflows = listen_overflows() - overflows_before;

  for (int i = 0; i < crowd.processes; ++i) (void)!::write(stop[1], "x", 1);
  long opened = 0;
  for (int i = 0; i < crowd.processes; ++i) {
    long n = 0;
    if (::read(report[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) opened += n;
  }
  for (pid_t child : children) waitpid(child, nullptr, 0);
  for (int fd : {stop[0], stop[1], report[0], report[1]}) ::close(fd);

  std::vector<double> all = pages;
  all.insert(all.end(), commands.begin(), commands.end());
  auto over = [&](double ms) {
    return std::count_if(all.begin(), all.end(), [&](double v) { return v >= ms; });
  };
  std::printf(
      "%s x%d: %zu requests, median %.2f ms, p99 %.2f ms, worst %.2f ms (pages %.2f, "
      "commands %.2f), %ld over 100 ms, %ld over 1 s, %d timed out; crowd connections opened "
      "%ld (%.0f/s), listen overflows %ld\n",
      crowd.kind.c_str(), crowd.processes, all.size(), percentile(all, 0.5), percentile(all, 0.99),
      all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()), percentile(pages, 1.0),
      percentile(commands, 1.0), over(100), over(1000), timeouts, opened,
      static_cast<double>(opened) / static_cast<double>(duration.count()), overflows);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (geteuid() != 0) {
    std::fprintf(stderr, "crowd_bench: run it as root (the crowds run as another account)\n");
    return 2;
  }
  std::chrono::seconds duration(argc > 1 ? std::atoi(argv[1]) : 45);
  std::vector<Crowd> crowds;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    size_t colon = arg.find(':');
    // A bare number is that many reconnecting crowds.
    if (colon == std::string::npos)
      crowds.push_back({"crowd", std::atoi(arg.c_str())});
    else
      crowds.push_back({arg.substr(0, colon), std::atoi(arg.c_str() + colon + 1)});
  }
  if (crowds.empty())
    crowds = {{"crowd", 0}, {"crowd", 1}, {"crowd", 2}, {"crowd", 4},
              {"data", 1},  {"flood", 1}, {"flood", 2}, {"flood", 4}};
  ::signal(SIGPIPE, SIG_IGN);
  TestApp app;
  LocalServer server(embedded_page_table(), app.app(), dispatch_command);
  if (auto bound = server.bind(0); !bound) {
    std::fprintf(stderr, "%s\n", bound.error().c_str());
    return 1;
  }
  server.set_ready();
  if (auto started = server.start(); !started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  for (const Crowd& c : crowds) measure(server, c, duration);
  return 0;
}
