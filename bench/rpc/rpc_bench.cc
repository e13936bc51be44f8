// The local command service as the pages use it: POST /api/rpc over
// loopback HTTP to the application's own server (the same LocalServer the
// window runs), beside the same commands through dispatch_command in the
// process and beside a plain SQLite C client running the statements those
// commands run.
//
//   1. 20 sequential commands (get_users) on one kept-alive connection and
//      on a fresh connection each: p50 and p99 per command.
//   2. 8 clients x 300 (create_order + add_payment), each client on its own
//      kept-alive connection: requests per second, p50 and p99.
//
// Target: loopback HTTP adds under 0.2 ms per command at p50.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command_interface/dispatcher.h"
#include "shell/local_server.h"
#include "support/test_app.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// A client as a browser or a script is: one socket, requests one after the
// other, responses read by their Content-Length.
class Client {
 public:
  explicit Client(int port) : host_("127.0.0.1:" + std::to_string(port)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::perror("connect");
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The response body, or "" when the exchange failed.
  std::string post(const std::string& body) {
    std::string request =
        "POST /api/rpc HTTP/1.1\r\nHost: " + host_ +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
      return "";
    for (;;) {
      size_t head = buffer_.find("\r\n\r\n");
      if (head != std::string::npos) {
        size_t at = buffer_.find("Content-Length: ");
        if (at == std::string::npos) at = buffer_.find("content-length: ");
        size_t length = at == std::string::npos ? 0 : std::stoul(buffer_.substr(at + 16));
        if (buffer_.size() >= head + 4 + length) {
          std::string out = buffer_.substr(head + 4, length);
          buffer_.erase(0, head + 4 + length);
          return out;
        }
      }
      char chunk[16384];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  std::string host_;
  int fd_ = -1;
  std::string buffer_;
};

std::string envelope(const std::string& command, const std::string& payload) {
  return R"({"command":")" + command + R"(","payload":)" + payload + "}";
}

const std::string kOrder =
    R"({"customerId":1,"items":[{"service_id":1,"quantity":2,"price":500},)"
    R"({"service_id":4,"quantity":2,"price":3000,"unit":"dona"}],"paymentType":"nasiya",)"
    R"("initialPayment":1000,"debtDeadline":"2030-01-01"})";

std::string payment(const std::string& order_reply) {
  // {"success":true,"data":<id>}
  size_t at = order_reply.find("\"data\":");
  std::string id = at == std::string::npos ? "0" : order_reply.substr(at + 7);
  id = id.substr(0, id.find('}'));
  return R"({"orderId":)" + id + R"(,"amount":500,"paymentType":"Naqd"})";
}

// The statements one create_order + add_payment ran, with their values
// written in, captured from the connection's own trace.
int capture(unsigned, void* into, void* stmt, void*) {
  char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
  if (sql) static_cast<std::vector<std::string>*>(into)->push_back(sql);
  sqlite3_free(sql);
  return 0;
}

// Runs `command` in the process with the connection's trace writing each
// statement into `into`.
std::string traced(TestApp& app, const std::string& command, const std::string& args,
                   std::vector<std::string>& into) {
  {
    auto guard = app.state().lock();
    sqlite3_trace_v2((*guard)->raw(), SQLITE_TRACE_STMT, capture, &into);
  }
  std::string reply = app.call(command, args).json;
  auto guard = app.state().lock();
  sqlite3_trace_v2((*guard)->raw(), 0, nullptr, nullptr);
  return reply;
}

void report(const char* label, const std::vector<double>& v) {
  std::printf("  %-44s p50 %.3f ms  p99 %.3f ms\n", label, percentile(v, 0.5), percentile(v, 0.99));
}

}  // namespace

int main() {
  TestApp app;
  (void)app.raw().execute("INSERT INTO customers (name, phone) VALUES ('Ali', '+998')");
  LocalServer server(PageTable{}, app.app(), dispatch_command);
  if (!server.bind(0) || !server.start()) {
    std::fprintf(stderr, "cannot start the server\n");
    return 1;
  }
  server.set_ready();
  const int port = server.port();

  // 1. Sequential commands.
  constexpr int kSequential = 20;
  const std::string users = envelope("get_users", "{}");
  std::vector<double> direct, kept, fresh;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < kSequential; ++i) {
      auto start = Clock::now();
      app.call("get_users");
      direct.push_back(ms_since(start));
    }
    Client one(port);
    for (int i = 0; i < kSequential; ++i) {
      auto start = Clock::now();
      one.post(users);
      kept.push_back(ms_since(start));
    }
    for (int i = 0; i < kSequential; ++i) {
      auto start = Clock::now();
      Client c(port);
      c.post(users);
      fresh.push_back(ms_since(start));
    }
  }
  std::printf("get_users, %d sequential commands x 10 rounds\n", kSequential);
  report("dispatch_command in the process", direct);
  report("HTTP, one kept-alive connection", kept);
  report("HTTP, a fresh connection each", fresh);
  double added = percentile(kept, 0.5) - percentile(direct, 0.5);
  std::printf("  loopback HTTP adds %.3f ms at p50 (target < 0.2 ms): %s\n", added,
              added < 0.2 ? "ok" : "OVER");

  // 2. Concurrent writers.
  constexpr int kClients = 8, kPairs = 300;
  std::vector<std::string> order_sql, payment_sql;
  std::string first = traced(app, "create_order", kOrder, order_sql);
  traced(app, "add_payment", payment("{\"data\":" + first + "}"), payment_sql);

  std::mutex merged_mutex;
  std::vector<double> latencies;
  int failures = 0;
  auto start = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&] {
      Client client(port);
      std::vector<double> mine;
      int failed = 0;
      for (int i = 0; i < kPairs; ++i) {
        auto t = Clock::now();
        std::string order = client.post(envelope("create_order", kOrder));
        mine.push_back(ms_since(t));
        t = Clock::now();
        std::string paid = client.post(envelope("add_payment", payment(order)));
        mine.push_back(ms_since(t));
        if (order.find("\"success\":true") == std::string::npos ||
            paid.find("\"success\":true") == std::string::npos)
          ++failed;
      }
      std::lock_guard<std::mutex> lock(merged_mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      failures += failed;
    });
  for (auto& t : clients) t.join();
  double http_seconds = ms_since(start) / 1000;

  // The same statements from a plain C client: one connection behind one
  // lock, as the application holds it, eight threads.
  TestApp raw_app;
  (void)raw_app.raw().execute("INSERT INTO customers (name, phone) VALUES ('Ali', '+998')");
  sqlite3* raw = nullptr;
  sqlite3_open_v2(raw_app.db_path().c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                  nullptr);
  sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  // Replayed, every payment goes to the order the capture made: make it here.
  for (const std::string& sql : order_sql)
    sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
  std::mutex raw_lock;
  std::vector<double> raw_latencies;
  start = Clock::now();
  std::vector<std::thread> raw_clients;
  for (int c = 0; c < kClients; ++c)
    raw_clients.emplace_back([&] {
      std::vector<double> mine;
      for (int i = 0; i < kPairs * 2; ++i) {
        auto t = Clock::now();
        {
          std::lock_guard<std::mutex> lock(raw_lock);
          for (const std::string& sql : i % 2 ? payment_sql : order_sql)
            sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
        }
        mine.push_back(ms_since(t));
      }
      std::lock_guard<std::mutex> lock(merged_mutex);
      raw_latencies.insert(raw_latencies.end(), mine.begin(), mine.end());
    });
  for (auto& t : raw_clients) t.join();
  double raw_seconds = ms_since(start) / 1000;
  sqlite3_close(raw);

  const double requests = kClients * kPairs * 2;
  std::printf("%d clients x %d (create_order + add_payment), %zu + %zu statements\n", kClients,
              kPairs, order_sql.size(), payment_sql.size());
  std::printf("  HTTP: %.0f requests/s%s\n", requests / http_seconds,
              failures ? "  [some calls failed]" : "");
  report("HTTP, per request", latencies);
  std::printf("  plain C client, same statements: %.0f commands/s\n", requests / raw_seconds);
  report("plain C client, per command", raw_latencies);
  server.stop();
  return added < 0.2 && failures == 0 ? 0 : 1;
}
