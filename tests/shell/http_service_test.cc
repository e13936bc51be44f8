// The server's transport under clients that are slow on purpose or go
// away: each phase of a connection ends within its time, however the
// client spaces its bytes, and an answer for a client that has gone is
// dropped while the others are served.
#include "shell/http_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTime = 400ms;  // the head deadline and the idle time-out

// A service on a free loopback port whose requests to /slow are answered
// later by the test, and all others at once with `body`.
class Service {
 public:
  explicit Service(std::string body) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd.get(), 64) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot listen");
    port_ = ntohs(a.sin_port);
    HttpServiceOptions o;
    o.owner = ::geteuid();
    o.head_deadline = kTime;
    o.idle_timeout = kTime;
    o.foreign = json_answer(403, "{}");
    o.too_large = json_answer(413, "{}");
    auto started = HttpService::start(
        std::move(fd), std::move(o), [](const HttpHead&) { return std::nullopt; },
        [this, body = std::move(body)](HttpRequest& r,
                                       const HttpResponder& later) -> std::optional<HttpAnswer> {
          if (r.head.path != "/slow") return json_answer(200, body);
          std::lock_guard<std::mutex> lock(mutex_);
          waiting_.push_back(later);
          return std::nullopt;
        });
    if (!started) throw std::runtime_error(started.error());
    service_ = std::move(*started);
  }
  int port() const { return port_; }
  std::vector<HttpResponder> waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }

 private:
  int port_ = 0;
  std::mutex mutex_;
  std::vector<HttpResponder> waiting_;
  std::unique_ptr<HttpService> service_;
};

int connect_to(int port, int receive_buffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receive_buffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads at most `bytes` within `wait`; false once the server has ended the
// connection.
bool read_some(int fd, size_t bytes, std::chrono::milliseconds wait, std::string* into = nullptr) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
  std::string chunk(bytes, '\0');
  ssize_t n = ::recv(fd, chunk.data(), bytes, MSG_DONTWAIT);
  if (n > 0 && into != nullptr) into->append(chunk, 0, static_cast<size_t>(n));
  return n > 0 || (n < 0 && errno == EAGAIN);
}

std::string get(const char* path) {
  return std::string("GET ") + path + " HTTP/1.1\r\nHost: h\r\n\r\n";
}

// The descriptors this process holds open: the server runs in it, so its
// own end of a connection shows here as long as it keeps it.
size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A client that keeps each phase going with a little now and then is still
// cut off at that phase's time, not kept as long as it trickles.
TEST(HttpService, ATricklingClientIsCutOffAtItsPhasesTime) {
  Service s(std::string(8 << 20, 'x'));
  auto send_a_byte = [](int fd) {
    send_all(fd, "a");
    std::this_thread::sleep_for(20ms);
  };
  auto read_a_little = [](int fd) { read_some(fd, 2048, 20ms); };
  auto read_nothing = [](int) { std::this_thread::sleep_for(20ms); };
  struct Case {
    const char* name;
    std::string first;              // sent at once
    std::function<void(int)> step;  // what the client does now and then
  };
  const Case cases[] = {
      {"a head a byte at a time", "GET / HTTP/1.1\r\nX: ", send_a_byte},
      {"a body a byte at a time", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\n",
       send_a_byte},
      {"a chunked body a byte at a time",
       "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n", send_a_byte},
      {"an answer read a little at a time", get("/"), read_a_little},
      {"an answer never read", get("/"), read_nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = open_descriptors();
    int fd = connect_to(s.port(), 16 * 1024);
    send_all(fd, c.first);
    for (int i = 0; i < 200 && open_descriptors() < before + 2; ++i)
      std::this_thread::sleep_for(5ms);
    ASSERT_EQ(open_descriptors(), before + 2) << "the server's end was not taken";
    auto start = Clock::now();
    bool open = true;
    while (open && Clock::now() - start < 4 * kTime + 2s) {
      c.step(fd);
      open = open_descriptors() > before + 1;
    }
    EXPECT_FALSE(open)
        << "the server still holds it after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
        << " ms";
    ::close(fd);
    for (int i = 0; i < 200 && open_descriptors() > before; ++i) std::this_thread::sleep_for(10ms);
  }
}

// A client that goes away while its command waits: the later answer is
// dropped, and the connection served after it gets its own answer only.
TEST(HttpService, AnAnswerForAClientGoneIsDropped) {
  Service s("{\"ok\":1}");
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    size_t before = s.waiting().size();
    int gone = connect_to(s.port());
    send_all(gone, get("/slow"));
    for (int i = 0; i < 400 && s.waiting().size() == before; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(s.waiting().size(), before + 1);
    if (reset) {
      linger l{1, 0};  // close with a reset
      ::setsockopt(gone, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(gone);
    std::this_thread::sleep_for(50ms);
    s.waiting().back().answer(json_answer(200, "{\"late\":1}"));
    s.waiting().back().answer(json_answer(200, "{\"twice\":1}"));
    int next = connect_to(s.port());
    send_all(next, get("/"));
    std::string got;
    auto start = Clock::now();
    while (got.find("{\"ok\":1}") == std::string::npos && Clock::now() - start < 2s)
      if (!read_some(next, 4096, 100ms, &got)) break;
    EXPECT_EQ(got.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << got;
    EXPECT_NE(got.find("{\"ok\":1}"), std::string::npos) << got;
    EXPECT_EQ(got.find("late"), std::string::npos) << got;
    EXPECT_EQ(got.find("twice"), std::string::npos) << got;
    ::close(next);
  }
}

}  // namespace
