// The page server and the local command service, driven over real loopback
// HTTP.
#include "shell/local_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "command_interface/dispatcher.h"
#include "commands/order_sync.h"
#include "shell/account_port.h"
#include "support/sync_post_override.h"
#include "support/sync_server.h"
#include "support/test_app.h"
#include "test_client.h"
#include "test_crowd.h"

PageTable fixture_page_table();

namespace {

using nlohmann::json;

// A server on a free port over a fresh database; `handler` defaults to the
// real dispatcher, and every call that reaches it is counted.
class Service {
 public:
  explicit Service(CommandHandler handler = dispatch_command, bool ready = true,
                   LocalServer::Limits limits = {}, bool started = true)
      : inner_(std::move(handler)),
        server_(
            fixture_page_table(), app_.app(),
            [this](const AppHandle& a, CommandCall& c) {
              ++reached_;
              return inner_(a, c);
            },
            limits) {
    auto bound = server_.bind(0);
    if (!bound) throw std::runtime_error(bound.error());
    if (ready) server_.set_ready();
    if (started) start();
  }
  void start() {
    auto served = server_.start();
    if (!served) throw std::runtime_error(served.error());
  }

  TestClient client() { return TestClient(server_.port()); }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  int reached() const { return reached_.load(); }
  LocalServer& server() { return server_; }
  TestApp& app() { return app_; }

  // POSTs `body` to /api/rpc as JSON.
  TestReply rpc(const std::string& body, TestHeaders headers = {}) {
    return client().post("/api/rpc", headers, body, "application/json");
  }

 private:
  TestApp app_;
  CommandHandler inner_;
  std::atomic<int> reached_{0};
  LocalServer server_;
};

json body_of(const TestReply& r) { return json::parse(r->body); }

// One loopback TCP connection driven by hand: whatever bytes the test
// writes, and responses read back one at a time (pipelined ones too).
class RawConnection {
 public:
  struct Response {
    int status = 0;
    std::string headers;  // the head as received, lower-cased
    std::string body;
    bool has_header(const std::string& line) const {
      return headers.find("\r\n" + line + "\r\n") != std::string::npos;
    }
  };

  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The client's half-close: nothing more will be sent.
  void shutdown_write() { ::shutdown(fd_, SHUT_WR); }

  // Everything received so far, as bytes, responses not yet read included.
  const std::string& received() const { return buffer_; }

  // Whether the server ends the connection within `timeout` (what it sends
  // first is kept for received()).
  bool closed_by_server(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // The next response, or nullopt when the server closed the connection
  // or nothing complete came within `timeout`.
  std::optional<Response> read(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      size_t head_end = buffer_.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        Response r;
        r.headers = buffer_.substr(0, head_end + 2);
        for (char& c : r.headers)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.status = std::atoi(r.headers.c_str() + 9);
        size_t length = 0;
        if (size_t at = r.headers.find("\r\ncontent-length:"); at != std::string::npos)
          length = std::stoul(r.headers.substr(at + 17));
        if (buffer_.size() >= head_end + 4 + length) {
          r.body = buffer_.substr(head_end + 4, length);
          buffer_.erase(0, head_end + 4 + length);
          return r;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

std::string rpc_request(const std::string& host, const std::string& body) {
  return "POST /api/rpc HTTP/1.1\r\nHost: " + host +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string get_request(const std::string& host, const std::string& path,
                        const std::string& extra_headers = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra_headers + "\r\n";
}

const std::string kGreet = R"({"command":"greet","payload":{"name":"x"}})";

json refusal(const std::string& text) { return json{{"success", false}, {"error", text}}; }

TEST(LocalCommandService, AnswersCommandsInTheEnvelope) {
  Service s;
  auto r = s.rpc(R"({"command":"greet","payload":{"name":"Ali"},"companyId":"COMP-AB12"})",
                 {{"x-company-id", "COMP-AB12"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->header("Content-Type"), "application/json");
  EXPECT_EQ(body_of(r), (json{{"success", true},
                              {"data", "Hello, Ali! You've been greeted from the back end."}}));
}

TEST(LocalCommandService, ArgumentErrorsAndUnknownCommandsComeBackInTheEnvelope) {
  Service s;
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"command":"delete_order","payload":{}})",
       "invalid args `id` for command `delete_order`: command delete_order missing required key "
       "id"},
      // Without "payload" the command gets no keys at all.
      {R"({"command":"delete_order"})",
       "invalid args `id` for command `delete_order`: command delete_order missing required key "
       "id"},
      {R"({"command":"GET_USERS","payload":{}})", "Command GET_USERS not found"},
      {R"({"command":"get_users ","payload":{}})", "Command get_users  not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = s.rpc(c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r), (json{{"success", false}, {"error", c.error}}));
  }
}

TEST(LocalCommandService, AsynchronousCommandsAnswerWhenTheirTaskReplies) {
  Service s;
  auto r = s.rpc(R"({"command":"assign_to_designer","payload":{"orderId":"7","designerId":2}})");
  ASSERT_TRUE(r);
  auto b = body_of(r);
  EXPECT_EQ(b["success"], false);
  EXPECT_EQ(b["error"].get<std::string>().rfind(
                "invalid args `orderId` for command `assign_to_designer`: ", 0),
            0u)
      << b.dump();

  // A handler that answers from another thread, later.
  Service later([](const AppHandle&, CommandCall& c) {
    std::thread([reply = c.reply]() mutable {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      reply.resolve("null");
    }).detach();
    return true;
  });
  auto r2 = later.rpc(R"({"command":"update_order_status","payload":{}})");
  ASSERT_TRUE(r2);
  EXPECT_EQ(body_of(r2), (json{{"success", true}, {"data", nullptr}}));
}

// Records what reaches the command handler and answers with a canned value.
struct Recorder {
  std::string name;
  json args;
  std::string answer = "null";
  CommandHandler handler() {
    return [this](const AppHandle&, CommandCall& c) {
      name = c.name;
      args = c.args ? *c.args : json("raw bytes");
      c.reply.resolve(answer);
      return true;
    };
  }
};

TEST(LocalCommandService, MapsOnlyThePagesDifferingKeys) {
  struct Case {
    const char* body;
    json expected_args;
  };
  const Case cases[] = {
      {R"({"command":"register_device","payload":{"device_id":"d-1","user_agent":"UA"}})",
       {{"deviceId", "d-1"}, {"userAgent", "UA"}}},
      {R"({"command":"get_expenses","payload":{"user_id":3,"role":"admin"}})",
       {{"userId", 3}, {"role", "admin"}}},
      {R"({"command":"create_expense","payload":{"amount":5,"reason":"r","type":"chiqim","user_id":3}})",
       {{"amount", 5}, {"reason", "r"}, {"type", "chiqim"}, {"userId", 3}}},
      // A key already in the command's own form is left as sent.
      {R"({"command":"get_expenses","payload":{"user_id":3,"userId":4}})",
       {{"user_id", 3}, {"userId", 4}}},
      // Other commands keep their keys, snake_case or not.
      {R"({"command":"create_customer","payload":{"name":"A","phone":"1","user_id":9}})",
       {{"name", "A"}, {"phone", "1"}, {"user_id", 9}}},
      {R"({"command":"get_users"})", json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Recorder rec;
    Service s(rec.handler());
    auto r = s.rpc(c.body);
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r)["success"], true);
    EXPECT_EQ(rec.args, c.expected_args);
  }
}

TEST(LocalCommandService, FinancialReportNamesTheNetFigureNetProfit) {
  Recorder rec;
  rec.answer = R"({"total_income":170000,"total_expenses":70000,"net_balance":100000})";
  Service s(rec.handler());
  auto r = s.rpc(R"({"command":"get_financial_report"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(
      r->body,
      R"({"success":true,"data":{"total_income":170000,"total_expenses":70000,"net_profit":100000}})");

  // Doubles keep their written form in every other reply.
  Recorder other;
  other.answer = R"([{"id":1,"quantity":2.0}])";
  Service s2(other.handler());
  auto r2 = s2.rpc(R"({"command":"get_materials"})");
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->body, R"({"success":true,"data":[{"id":1,"quantity":2.0}]})");
}

TEST(LocalCommandService, RemoteOnlyCommandsAreRefused) {
  for (const char* command : {"register_company", "add_manual_debt"}) {
    SCOPED_TRACE(command);
    Service s;
    auto r = s.rpc(json{{"command", command}, {"payload", {{"customerId", 1}}}}.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r), (json{{"success", false}, {"error", rpc_text::remote_only(command)}}));
    EXPECT_EQ(s.reached(), 0);
  }
  EXPECT_EQ(rpc_text::remote_only("add_manual_debt"),
            "\"add_manual_debt\" buyrug'i faqat bulutli xizmatda mavjud: mahalliy dastur uni "
            "bajarmaydi");
}

TEST(LocalCommandService, RefusesWhatIsNotItsOwnOrigin) {
  Service s;
  std::string own = "http://" + s.host();
  std::string big(kMaxRpcBodyBytes + 1, ' ');
  big.replace(0, 20, R"({"command":"greet"} )");
  struct Case {
    const char* what;
    std::function<TestReply(TestClient&)> send;
    int status;
    const char* error;
  };
  const std::string greet = R"({"command":"greet","payload":{"name":"x"}})";
  const Case cases[] = {
      {"foreign Host (DNS rebinding)",
       [&](TestClient& c) {
         return c.post("/api/rpc", {{"Host", "evil.example:" + std::to_string(s.server().port())}},
                       greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"localhost is not the address the pages use",
       [&](TestClient& c) {
         return c.post("/api/rpc", {{"Host", "localhost:" + std::to_string(s.server().port())}},
                       greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"own host, other port",
       [&](TestClient& c) {
         return c.post("/api/rpc", {{"Host", "127.0.0.1:1"}}, greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"foreign Origin",
       [&](TestClient& c) {
         return c.post("/api/rpc", {{"Origin", "http://evil.example"}}, greet, "application/json");
       },
       403, rpc_text::kForeignOrigin},
      {"opaque Origin",
       [&](TestClient& c) {
         return c.post("/api/rpc", {{"Origin", "null"}}, greet, "application/json");
       },
       403, rpc_text::kForeignOrigin},
      {"foreign Origin on a page file",
       [&](TestClient& c) {
         return c.get("/", {{"Origin", "http://evil.example"}});
       },
       403, rpc_text::kForeignOrigin},
      {"GET", [&](TestClient& c) { return c.get("/api/rpc"); }, 405, rpc_text::kMethod},
      {"PUT", [&](TestClient& c) { return c.put("/api/rpc", greet, "application/json"); }, 405,
       rpc_text::kMethod},
      {"DELETE", [&](TestClient& c) { return c.del("/api/rpc"); }, 405, rpc_text::kMethod},
      {"text/plain", [&](TestClient& c) { return c.post("/api/rpc", greet, "text/plain"); }, 415,
       rpc_text::kContentType},
      {"form",
       [&](TestClient& c) {
         return c.post("/api/rpc", greet, "application/x-www-form-urlencoded");
       },
       415, rpc_text::kContentType},
      {"not JSON",
       [&](TestClient& c) { return c.post("/api/rpc", "{\"command\":", "application/json"); }, 400,
       rpc_text::kNotJson},
      {"JSON without a command",
       [&](TestClient& c) { return c.post("/api/rpc", "[1,2]", "application/json"); }, 400,
       rpc_text::kNoCommand},
      {"command not a string",
       [&](TestClient& c) { return c.post("/api/rpc", R"({"command":5})", "application/json"); },
       400, rpc_text::kNoCommand},
      {"over 1 MiB", [&](TestClient& c) { return c.post("/api/rpc", big, "application/json"); },
       413, rpc_text::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto client = s.client();
    auto r = c.send(client);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    auto b = json::parse(r->body, nullptr, false);
    EXPECT_EQ(b, (json{{"success", false}, {"error", c.error}})) << r->body;
  }
  EXPECT_EQ(s.reached(), 0);

  // The same request from its own origin, with the charset parameter,
  // passes; one byte under the limit too.
  auto ok =
      s.client().post("/api/rpc", {{"Origin", own}}, greet, "application/json; charset=UTF-8");
  ASSERT_TRUE(ok);
  EXPECT_EQ(body_of(ok)["success"], true);
  std::string limit(kMaxRpcBodyBytes, ' ');
  limit.replace(0, greet.size(), greet);
  auto at_limit = s.rpc(limit);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(body_of(at_limit)["success"], true);
  EXPECT_EQ(s.reached(), 2);
}

TEST(LocalCommandService, CommandsWaitForTheStateInsteadOfFailing) {
  Service s(dispatch_command, /*ready=*/false);
  auto pending =
      std::async(std::launch::async, [&] { return s.rpc(R"({"command":"get_users"})"); });
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(s.reached(), 0);
  s.server().set_ready();
  auto r = pending.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(body_of(r)["success"], true) << r->body;
}

TEST(LocalCommandService, AFailedSetupAnswersInsteadOfHanging) {
  Service s(dispatch_command, /*ready=*/false);
  auto pending =
      std::async(std::launch::async, [&] { return s.rpc(R"({"command":"get_users"})"); });
  s.server().abandon("Failed to initialize database: disk I/O error");
  auto r = pending.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(body_of(r),
            (json{{"success", false}, {"error", "Failed to initialize database: disk I/O error"}}));
  EXPECT_EQ(s.reached(), 0);
}

TEST(PageServer, ServesTheEmbeddedFilesByTheirRules) {
  Service s;
  auto client = s.client();
  auto root = client.get("/");
  auto missing = client.get("/no/such/page");
  ASSERT_TRUE(root && missing);
  EXPECT_EQ(root->status, 200);
  EXPECT_EQ(root->header("Content-Type"), "text/html");
  EXPECT_EQ(missing->body, root->body);

  auto a = client.get("/App-logo.png");
  auto b = client.get("/logo.png");
  auto c = client.get("/kadoreq%20LOGOO.png");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->header("Content-Type"), "image/png");
  EXPECT_EQ(a->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(a->body, b->body);
  EXPECT_EQ(a->body, c->body);

  auto js = client.get("/assets/app.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->header("Content-Type"), "text/javascript");
  EXPECT_NE(js->body.find("fixture script"), std::string::npos);
}

TEST(PageServer, PortInUseIsAnError) {
  Service s;
  LocalServer second(fixture_page_table(), s.app().app(), dispatch_command);
  auto r = second.bind(s.server().port());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("is the port taken?"), std::string::npos);
}

TEST(LocalCommandService, IdleAndSlowConnectionsHoldNothingUp) {
  Service s;
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 50; ++i) {
    idle.push_back(std::make_unique<RawConnection>(s.server().port()));
    ASSERT_TRUE(idle.back()->connected());
  }
  // Eight clients sending a request head a byte at a time, never finishing.
  std::atomic<bool> done{false};
  std::thread slow([&] {
    std::vector<std::unique_ptr<RawConnection>> conns;
    for (int i = 0; i < 8; ++i) conns.push_back(std::make_unique<RawConnection>(s.server().port()));
    std::string head = "POST /api/rpc HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Slow: ";
    for (size_t i = 0; !done.load(); ++i) {
      for (auto& c : conns) c->send(std::string(1, i < head.size() ? head[i] : 'a'));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  // The pages' own requests still get their answers, over fresh
  // connections and over one kept open.
  RawConnection page(s.server().port());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    RawConnection fresh(s.server().port());
    ASSERT_TRUE(fresh.send(get_request(s.host(), "/")));
    auto r = fresh.read(std::chrono::seconds(5));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    ASSERT_TRUE(page.send(rpc_request(s.host(), kGreet)));
    auto c = page.read(std::chrono::seconds(5));
    ASSERT_TRUE(c);
    EXPECT_EQ(json::parse(c->body)["success"], true);
  }
  done = true;
  slow.join();
}

TEST(LocalCommandService, WaitingAssignmentsHoldNoOtherCommand) {
  SyncServer sync;
  sync.hang();
  SyncPostOverride posts(
      SyncPostSettings{sync.base_url(), std::chrono::seconds(10), std::chrono::seconds(60)});
  Service s;
  auto designer = s.app().call(
      "create_user",
      R"({"username":"dizayner1","passwordHash":"p","role":"dizayner","baseSalary":0})");
  ASSERT_TRUE(designer.resolved) << designer.json;
  auto users = s.app().call("get_users").value();
  int64_t designer_id = users.back()["id"].get<int64_t>();
  auto customer = s.app().call("create_customer", R"({"name":"Ali","phone":"+998901112233"})");
  ASSERT_TRUE(customer.resolved) << customer.json;
  int64_t customer_id = customer.value().get<int64_t>();

  constexpr int kAssignments = 16;
  std::vector<int64_t> orders;
  for (int i = 0; i < kAssignments; ++i) {
    auto o = s.app().call(
        "create_order",
        json{{"customerId", customer_id},
             {"items",
              json::array(
                  {{{"service_id", 1}, {"quantity", 1.0}, {"price", 500}, {"unit", "dona"}}})}}
            .dump());
    ASSERT_TRUE(o.resolved) << o.json;
    orders.push_back(o.value().get<int64_t>());
  }

  std::vector<std::future<TestReply>> pending;
  for (int64_t id : orders)
    pending.push_back(std::async(std::launch::async, [&s, id, designer_id] {
      return s.rpc(json{{"command", "assign_to_designer"},
                        {"payload", {{"orderId", id}, {"designerId", designer_id}}}}
                       .dump());
    }));
  // Every assignment has done its database work and posted at the same
  // time: none waits for another's post to end.
  ASSERT_TRUE(sync.wait_for_requests(kAssignments, std::chrono::seconds(20)))
      << sync.request_count() << " posts arrived";

  // With all of them waiting on the service, other commands are answered.
  for (const char* command : {"get_customers", "get_active_orders", "get_users"}) {
    SCOPED_TRACE(command);
    auto r = s.rpc(json{{"command", command}}.dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r)["success"], true) << r->body;
  }
  for (auto& p : pending)
    EXPECT_EQ(p.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  sync.release();
  for (auto& p : pending) {
    auto r = p.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r), (json{{"success", true}, {"data", nullptr}}));
  }
}

// Long listings held up in the handler, more than every worker: a quick
// command is still answered at once, and the listings all answer later.
TEST(LocalCommandService, AQuickCommandIsNeverQueuedBehindLongListings) {
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false;
  std::atomic<int> waiting{0};
  Service s([&](const AppHandle& a, CommandCall& c) {
    if (c.name == "get_audit_logs" || c.name == "get_customers") {
      ++waiting;
      std::unique_lock<std::mutex> lock(mutex);
      cv.wait(lock, [&] { return released; });
    }
    return dispatch_command(a, c);
  });
  std::vector<std::future<TestReply>> listings;
  for (int i = 0; i < 12; ++i)
    listings.push_back(std::async(std::launch::async, [&s, i] {
      return s.rpc(json{{"command", i % 2 ? "get_audit_logs" : "get_customers"}}.dump());
    }));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waiting.load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GT(waiting.load(), 0);
  for (const char* command : {"greet", "get_services", "get_users", "create_customer"}) {
    SCOPED_TRACE(command);
    auto r = s.rpc(json{{"command", command},
                        {"payload", {{"name", "Ali"}, {"phone", "+998"}}}}
                       .dump());
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r)["success"], true) << r->body;
  }
  // The listings are still held: the quick ones did not wait for them.
  for (auto& p : listings)
    EXPECT_EQ(p.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  cv.notify_all();
  for (auto& p : listings) {
    auto r = p.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(body_of(r)["success"], true) << r->body;
  }
}

TEST(LocalCommandService, OneConnectionCarriesManyAndPipelinedRequests) {
  Service s;
  RawConnection c(s.server().port());
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(c.send(rpc_request(s.host(), kGreet)));
    auto r = c.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body)["success"], true);
  }
  // Three requests in one write: each gets its answer, in order.
  ASSERT_TRUE(c.send(get_request(s.host(), "/assets/app.js") + rpc_request(s.host(), kGreet) +
                     get_request(s.host(), "/about")));
  auto a = c.read(), b = c.read(), d = c.read();
  ASSERT_TRUE(a && b && d);
  EXPECT_NE(a->body.find("fixture script"), std::string::npos);
  EXPECT_EQ(json::parse(b->body)["success"], true);
  EXPECT_TRUE(d->has_header("content-type: text/html"));
}

// Pipelined requests of every framing, split in two at every byte: however
// the bytes arrive, each request is read once, answered in order, and
// nothing else runs. A "100 Continue" may come for the request that waits
// for it, only before its answer.
TEST(LocalCommandService, PipelinedRequestsSplitAtAnyByteReadTheSame) {
  Service s;
  const std::string host = s.host();
  const std::string json_head =
      "POST /api/rpc HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%zx", kGreet.size());
  const std::string bytes =
      rpc_request(host, kGreet) + json_head + "Transfer-Encoding: chunked\r\n\r\n" + hex +
      ";x=1\r\n" + kGreet + "\r\n0\r\nX-Trailer: t\r\n\r\n" + json_head +
      "Expect: 100-continue\r\nContent-Length: " + std::to_string(kGreet.size()) + "\r\n\r\n" +
      kGreet + get_request(host, "/about");
  for (size_t split = 1; split < bytes.size(); ++split) {
    SCOPED_TRACE(split);
    int before = s.reached();
    RawConnection raw(s.server().port());
    ASSERT_TRUE(raw.send(bytes.substr(0, split)));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    ASSERT_TRUE(raw.send(bytes.substr(split)));
    std::vector<RawConnection::Response> answers;
    int continues = 0;
    while (answers.size() < 4) {
      auto r = raw.read(std::chrono::seconds(5));
      ASSERT_TRUE(r) << "answers so far: " << answers.size() << "; got: " << raw.received();
      if (r->status == 100) {
        EXPECT_EQ(answers.size(), 2u) << "a 100 Continue out of place";
        ++continues;
        continue;
      }
      answers.push_back(*r);
    }
    EXPECT_LE(continues, 1);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(answers[i].status, 200);
      EXPECT_EQ(json::parse(answers[i].body, nullptr, false)["success"], true) << answers[i].body;
    }
    EXPECT_TRUE(answers[3].has_header("content-type: text/html")) << answers[3].headers;
    EXPECT_EQ(raw.received(), "");
    EXPECT_EQ(s.reached(), before + 3);
  }
}

// Eight clients placing orders and payments at once, over kept-alive and
// fresh connections, some requests pipelined: every command runs once and
// every order is whole.
TEST(LocalCommandService, ConcurrentOrdersOverHttpAreAllWhole) {
  Service s;
  auto customer = s.app().call("create_customer", R"({"name":"Ali","phone":"+998901112233"})");
  ASSERT_TRUE(customer.resolved) << customer.json;
  const std::string order = json{
      {"command", "create_order"},
      {"payload",
       {{"customerId", customer.value().get<int64_t>()},
        {"items", json::array({{{"service_id", 1}, {"quantity", 2}, {"price", 500}}})},
        {"paymentType", "nasiya"},
        {"initialPayment", 100},
        {"debtDeadline",
         "2030-01-01"}}}}.dump();
  auto payment = [](int64_t id) {
    return json{{"command", "add_payment"},
                {"payload", {{"orderId", id}, {"amount", 50}, {"paymentType", "Naqd"}}}}
        .dump();
  };
  constexpr int kClients = 8, kOrders = 30;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      std::optional<RawConnection> conn;
      for (int i = 0; i < kOrders; ++i) {
        if (!conn || (i + c) % 5 == 0) conn.emplace(s.server().port());
        // Every third order goes out with a page request behind it.
        bool pipelined = i % 3 == 0;
        std::string bytes = rpc_request(s.host(), order);
        if (pipelined) bytes += get_request(s.host(), "/about");
        auto placed = conn->send(bytes) ? conn->read() : std::nullopt;
        auto page = pipelined && placed ? conn->read() : std::nullopt;
        json body = placed ? json::parse(placed->body, nullptr, false) : json();
        if (!body.is_object() || body["success"] != true || (pipelined && !page)) {
          ++failures;
          continue;
        }
        auto paid = conn->send(rpc_request(s.host(), payment(body["data"].get<int64_t>())))
                        ? conn->read()
                        : std::nullopt;
        if (!paid || json::parse(paid->body, nullptr, false)["success"] != true) ++failures;
      }
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(s.reached(), kClients * kOrders * 2);
  EXPECT_EQ(s.app().scalar("SELECT COUNT(*) FROM orders"), std::to_string(kClients * kOrders));
  EXPECT_EQ(s.app().scalar("SELECT COUNT(*) FROM orders o WHERE o.paid_amount <> "
                           "(SELECT COALESCE(SUM(amount), 0) FROM payments p WHERE p.order_id = "
                           "o.id) OR o.paid_amount <> 150"),
            "0");
  EXPECT_EQ(s.app().scalar("PRAGMA integrity_check"), "ok");
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(LocalCommandService, RefusesWhatIsBeyondItsLimits) {
  Service s;
  // Nested far beyond what the parser's recursion takes.
  std::string deep = R"({"command":"greet","payload":{"name":)" + std::string(100000, '[') +
                     std::string(100000, ']') + "}}";
  auto r = s.rpc(deep);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(body_of(r), refusal(rpc_text::kTooDeep));
  // At the bound the command runs (and refuses the argument itself).
  std::string at_bound = R"({"command":"greet","payload":{"name":)" + std::string(510, '[') +
                         std::string(510, ']') + "}}";
  auto ok = s.rpc(at_bound);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(s.reached(), 1);

  // A chunked body is held to the same 1 MiB as a declared one.
  RawConnection chunked(s.server().port());
  ASSERT_TRUE(
      chunked.send("POST /api/rpc HTTP/1.1\r\nHost: " + s.host() +
                   "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
  std::string piece(64 * 1024, ' ');
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
  bool sent = true;
  for (int i = 0; i < 32 && sent; ++i) sent = chunked.send(size_line + piece + "\r\n");
  if (sent) chunked.send("0\r\n\r\n");
  auto too_large = chunked.read();
  ASSERT_TRUE(too_large);
  EXPECT_EQ(too_large->status, 413);
  EXPECT_EQ(json::parse(too_large->body), refusal(rpc_text::kTooLarge));
  EXPECT_EQ(s.reached(), 1);

  // 100 KiB of headers, again and again: each refused, the memory bounded.
  std::string big_headers;
  for (int i = 0; i < 100; ++i)
    big_headers += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
  long before = resident_kib();
  for (int i = 0; i < 50; ++i) {
    RawConnection c(s.server().port());
    c.send("GET / HTTP/1.1\r\nHost: " + s.host() + "\r\n" + big_headers + "\r\n");
    auto refused = c.read();
    ASSERT_TRUE(refused) << i;
    EXPECT_EQ(refused->status, 431);
  }
  EXPECT_LT(resident_kib() - before, 16 * 1024);
  EXPECT_EQ(s.reached(), 1);
  auto alive = s.rpc(kGreet);
  ASSERT_TRUE(alive);
  EXPECT_EQ(body_of(alive)["success"], true);
}

// Heads whose body length is in doubt: each is refused as RFC 9112 asks,
// the connection is closed, and nothing in it runs, neither the request
// nor the bytes that a lax reading would take for a second request.
TEST(LocalCommandService, RefusesUnsoundFramingAndClosesTheConnection) {
  Service s;
  const std::string host = s.host();
  const std::string json_head =
      "POST /api/rpc HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n";
  // What a lax server would run as a request of its own.
  const std::string smuggled = rpc_request(host, kGreet);
  auto chunked = [](const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* error;
  };
  const std::string n = std::to_string(kGreet.size());
  const std::string n_all = std::to_string(kGreet.size() + smuggled.size());
  const Case cases[] = {
      {"two Content-Length values",
       json_head + "Content-Length: " + n + "\r\nContent-Length: " + n_all + "\r\n\r\n" + kGreet +
           smuggled,
       400, http_text::kMalformedHead},
      {"a Content-Length list that differs",
       json_head + "Content-Length: " + n + ", " + n_all + "\r\n\r\n" + kGreet + smuggled, 400,
       http_text::kMalformedHead},
      {"Content-Length beside chunked",
       json_head + "Content-Length: " + n + "\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked(kGreet) + smuggled,
       400, http_text::kMalformedHead},
      {"NUL in Host",
       "POST /api/rpc HTTP/1.1\r\nHost: " + host + std::string(1, '\0') +
           ".evil\r\nContent-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"NUL in the path",
       "POST /api/rpc" + std::string(1, '\0') + "x HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"bare CR in a field",
       json_head + "X-Note: a\rb\r\nContent-Length: " + n + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"gzip, chunked", json_head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked(kGreet),
       501, http_text::kTransferCoding},
      {"identity", json_head + "Transfer-Encoding: identity\r\n\r\n" + kGreet, 501,
       http_text::kTransferCoding},
      {"xchunked", json_head + "Transfer-Encoding: xchunked\r\n\r\n" + chunked(kGreet), 501,
       http_text::kTransferCoding},
      // The refusal comes in place of "100 Continue", and the body is not
      // waited for.
      {"100-continue with a body too large",
       json_head + "Expect: 100-continue\r\nContent-Length: 2097152\r\n\r\n", 413,
       rpc_text::kTooLarge},
      {"100-continue with a body that is not JSON",
       "POST /api/rpc HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: text/plain\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n",
       415, rpc_text::kContentType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection raw(s.server().port());
    ASSERT_TRUE(raw.send(c.bytes));
    auto start = std::chrono::steady_clock::now();
    auto r = raw.read(std::chrono::seconds(3));
    ASSERT_TRUE(r) << "no answer; got: " << raw.received();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->headers.find("100 continue"), std::string::npos);
    EXPECT_TRUE(raw.closed_by_server());
    if (c.error != nullptr) {
      EXPECT_EQ(json::parse(r->body, nullptr, false), refusal(c.error));
      EXPECT_EQ(raw.received(), "") << "a second answer came";
    }
  }
  EXPECT_EQ(s.reached(), 0);

  // Sound framing still runs, once: the same length twice, and chunked.
  RawConnection same(s.server().port());
  ASSERT_TRUE(same.send(json_head + "Content-Length: " + n + "\r\nContent-Length: " + n +
                        "\r\n\r\n" + kGreet));
  auto once = same.read();
  ASSERT_TRUE(once);
  EXPECT_EQ(json::parse(once->body)["success"], true);
  RawConnection coded(s.server().port());
  ASSERT_TRUE(coded.send(json_head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(kGreet)));
  auto decoded = coded.read();
  ASSERT_TRUE(decoded);
  EXPECT_EQ(json::parse(decoded->body)["success"], true);
  EXPECT_EQ(s.reached(), 2);
}

// Requests that two readers could take two ways: each is refused with a
// well-formed answer and its connection closed, whether it comes first or
// after a request already served on the same connection; nothing in it
// runs, and none is held until the head deadline.
TEST(LocalCommandService, ReadsEveryRequestOneWayOnly) {
  LocalServer::Limits limits;
  limits.head_deadline = std::chrono::milliseconds(3000);
  Service s(dispatch_command, true, limits);
  const std::string host = s.host();
  const std::string json_head =
      "POST /api/rpc HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n";
  const std::string smuggled = rpc_request(host, kGreet);
  const std::string n = std::to_string(kGreet.size());
  char hex[16];
  std::snprintf(hex, sizeof hex, "%zx", kGreet.size());
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"blank lines before the head, NUL in Host",
       "\r\n\r\nPOST /api/rpc HTTP/1.1\r\nHost: " + host + std::string(1, '\0') +
           ".evil\r\nContent-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"a blank line before a sound head", "\r\n" + smuggled, 400, http_text::kMalformedHead},
      {"a blank before the colon",
       json_head + "Content-Length : " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled,
       400, http_text::kMalformedHead},
      {"chunked with a trailing blank",
       json_head + "Transfer-Encoding: chunked \r\n\r\n" + hex + "\r\n" + kGreet + "\r\n0\r\n\r\n",
       400, http_text::kMalformedHead},
      {"a folded line", json_head + "X-Note: a\r\n b\r\nContent-Length: " + n + "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"a bare LF", json_head + "X-Note: a\nContent-Length: " + n + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length list 5, 6", json_head + "Content-Length: 5, 6\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length list N, N", json_head + "Content-Length: " + n + ", " + n + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length +N", json_head + "Content-Length: +" + n + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length 0x..", json_head + "Content-Length: 0x" + hex + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length -1", json_head + "Content-Length: -1\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"length with a trailing blank", json_head + "Content-Length: " + n + " \r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"a 23-digit length", json_head + "Content-Length: 10000000000000000000000\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"a chunk size with a sign",
       json_head + "Transfer-Encoding: chunked\r\n\r\n+" + hex + "\r\n" + kGreet + "\r\n0\r\n\r\n",
       400, http_text::kMalformedHead},
      {"chunk data longer than its size",
       json_head + "Transfer-Encoding: chunked\r\n\r\n1\r\n" + kGreet + "\r\n0\r\n\r\n", 400,
       http_text::kMalformedHead},
      {"our Origin, then a foreign one",
       json_head + "Origin: http://" + host +
           "\r\nOrigin: http://evil.example\r\nContent-Length: " + n + "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
      {"JSON, then another Content-Type",
       json_head + "Content-Type: text/plain\r\nContent-Length: " + n + "\r\n\r\n" + kGreet, 400,
       http_text::kMalformedHead},
      {"no Host",
       "POST /api/rpc HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: " + n +
           "\r\n\r\n" + kGreet,
       400, http_text::kMalformedHead},
  };
  // Chunk extensions out of their grammar.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  const std::pair<const char*, const char*> extensions[] = {
      {"a chunk extension ';'", ";"},
      {"blanks in a chunk extension", "; a = b "},
      {"a tab in a chunk extension", ";\ta"},
      {"0xFF in a chunk extension", ";\xff"}};
  for (auto [name, ext] : extensions)
    all.push_back({name,
                   json_head + "Transfer-Encoding: chunked\r\n\r\n" + hex + ext + "\r\n" + kGreet +
                       "\r\n0\r\n\r\n",
                   400, http_text::kMalformedHead});
  for (bool after_a_request : {false, true}) {
    for (const Case& c : all) {
      SCOPED_TRACE(std::string(c.name) + (after_a_request ? ", after a request" : ", first"));
      RawConnection raw(s.server().port());
      int before = s.reached();
      if (after_a_request) {
        ASSERT_TRUE(raw.send(rpc_request(host, kGreet)));
        auto served = raw.read();
        ASSERT_TRUE(served);
        EXPECT_EQ(json::parse(served->body)["success"], true);
        ++before;
        EXPECT_EQ(s.reached(), before);
      }
      auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(raw.send(c.bytes));
      auto r = raw.read(std::chrono::seconds(5));
      ASSERT_TRUE(r) << "no answer; got: " << raw.received();
      EXPECT_EQ(r->headers.rfind("http/1.1 " + std::to_string(c.status) + " ", 0), 0u)
          << r->headers;
      EXPECT_TRUE(r->has_header("content-type: application/json")) << r->headers;
      EXPECT_TRUE(r->has_header("connection: close")) << r->headers;
      EXPECT_EQ(json::parse(r->body, nullptr, false), refusal(c.error)) << r->body;
      EXPECT_TRUE(raw.closed_by_server());
      EXPECT_EQ(raw.received(), "") << "more came after the answer";
      EXPECT_LT(std::chrono::steady_clock::now() - start, limits.head_deadline);
      EXPECT_EQ(s.reached(), before);
    }
  }
}

// "close" in any Connection field ends the connection after its answer:
// what is pipelined behind it does not run.
TEST(LocalCommandService, AClosingConnectionFieldAnywhereIsHonoured) {
  Service s;
  const std::string host = s.host();
  const std::string n = std::to_string(kGreet.size());
  const std::string fields[] = {"Connection: keep-alive\r\nConnection: close\r\n",
                                "Connection: close\r\nConnection: keep-alive\r\n",
                                "Connection: keep-alive\r\nConnection: x, Close\r\n"};
  for (bool after_a_request : {false, true}) {
    for (const std::string& f : fields) {
      SCOPED_TRACE(f + (after_a_request ? ", after a request" : ", first"));
      RawConnection raw(s.server().port());
      int before = s.reached();
      if (after_a_request) {
        ASSERT_TRUE(raw.send(rpc_request(host, kGreet)));
        auto served = raw.read();
        ASSERT_TRUE(served);
        EXPECT_FALSE(served->has_header("connection: close"));
        ++before;
      }
      ASSERT_TRUE(raw.send("POST /api/rpc HTTP/1.1\r\nHost: " + host + "\r\n" + f +
                           "Content-Type: application/json\r\nContent-Length: " + n + "\r\n\r\n" +
                           kGreet + rpc_request(host, kGreet)));
      auto r = raw.read();
      ASSERT_TRUE(r);
      EXPECT_EQ(json::parse(r->body)["success"], true);
      EXPECT_TRUE(r->has_header("connection: close")) << r->headers;
      EXPECT_TRUE(raw.closed_by_server());
      EXPECT_EQ(raw.received(), "") << "the pipelined request was answered";
      EXPECT_EQ(s.reached(), before + 1);
    }
  }
}

// An HTTP/1.0 client is not told "100 Continue": it sends its body anyway.
TEST(LocalCommandService, ExpectIsHonouredOnlyOnHttp11) {
  Service s;
  const std::string n = std::to_string(kGreet.size());
  for (const char* version : {"HTTP/1.1", "HTTP/1.0"}) {
    SCOPED_TRACE(version);
    RawConnection raw(s.server().port());
    ASSERT_TRUE(raw.send(std::string("POST /api/rpc ") + version + "\r\nHost: " + s.host() +
                         "\r\nContent-Type: application/json\r\nExpect: 100-continue\r\n"
                         "Content-Length: " +
                         n + "\r\n\r\n"));
    EXPECT_FALSE(raw.closed_by_server(std::chrono::milliseconds(300)));
    bool http11 = std::string(version) == "HTTP/1.1";
    EXPECT_EQ(raw.received(), http11 ? "HTTP/1.1 100 Continue\r\n\r\n" : "");
    ASSERT_TRUE(raw.send(kGreet));
    auto r = raw.read();
    ASSERT_TRUE(r);
    if (http11) {  // the interim answer came first
      ASSERT_EQ(r->status, 100);
      r = raw.read();
      ASSERT_TRUE(r);
    }
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body)["success"], true);
  }
}

// A client that half-closes after its request still reads the answer, so
// it has no reason to send the request again: at once, or while its command
// is still waiting, also beside other connections the server has served.
TEST(LocalCommandService, AHalfClosedClientGetsItsAnswer) {
  struct Case {
    const char* name;
    bool others_first;
    bool while_waiting;
  };
  for (const Case& c : {Case{"at once", false, false}, Case{"while waiting", false, true},
                        Case{"while waiting, after a page", true, true}}) {
    SCOPED_TRACE(c.name);
    Service s(dispatch_command, /*ready=*/!c.while_waiting);
    std::optional<RawConnection> page;
    if (c.others_first) {
      page.emplace(s.server().port());
      ASSERT_TRUE(page->send(get_request(s.host(), "/about")));
      auto about = page->read();
      ASSERT_TRUE(about);
      EXPECT_EQ(about->status, 200);
    }
    RawConnection rpc(s.server().port());
    ASSERT_TRUE(rpc.send(rpc_request(s.host(), kGreet)));
    if (c.while_waiting) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rpc.shutdown_write();
    if (c.while_waiting) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      s.server().set_ready();
    }
    auto r = rpc.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body)["success"], true);
    EXPECT_TRUE(rpc.closed_by_server());
    EXPECT_EQ(rpc.received(), "");
    EXPECT_EQ(s.reached(), 1);
  }
}

// A crowd run in a child: given the port, the host, the stop and report
// pipes' ends.
using CrowdRun = std::function<void(int, const std::string&, int, int)>;

// The reconnecting crowd: 600 idle connections and 512 trickling ones.
void holding_crowd(int port, const std::string& host, int stop_fd, int report_fd) {
  run_crowd(port, host, 600, 512, stop_fd, report_fd);
}

// The owner's fresh page and command requests while a crowd from
// `crowd_user` (this process's own when -1) runs `crowd` and opens at
// least `least_opened` connections.
void expect_owner_served(int crowd_user, std::chrono::milliseconds bound,
                         const CrowdRun& crowd = holding_crowd, long least_opened = 1112) {
  Service s;
  int stop[2], report[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  if (child == 0) {
    rlimit files{8192, 8192};
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (crowd_user >= 0 && (setgid(crowd_user) != 0 || setuid(crowd_user) != 0)) _exit(2);
    crowd(s.server().port(), s.host(), stop[0], report[1]);
    _exit(0);
  }
  // Let the crowd gather before measuring.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::chrono::milliseconds slowest{0};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    for (const std::string& request : {get_request(s.host(), "/"), rpc_request(s.host(), kGreet)}) {
      auto start = std::chrono::steady_clock::now();
      RawConnection fresh(s.server().port());
      ASSERT_TRUE(fresh.send(request));
      auto r = fresh.read(std::chrono::seconds(5));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 200);
      slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  (void)!write(stop[1], "x", 1);
  long opened = 0;
  ASSERT_EQ(read(report[0], &opened, sizeof opened), static_cast<ssize_t>(sizeof opened));
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {stop[0], stop[1], report[0], report[1]}) close(fd);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(opened, least_opened) << "the crowd never gathered";
  EXPECT_LT(slowest, bound);
  std::cout << "slowest owner request beside the crowd: " << slowest.count() << " ms\n";
  EXPECT_EQ(s.reached(), 10);
}

// The bound is a dropped SYN's first retry (1 s): the latency itself is
// measured by bench/rpc/crowd_bench, not here, so a loaded machine cannot fail it.
TEST(LocalCommandService, AnotherAccountsCrowdLeavesTheOwnerServed) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  expect_owner_served(65534, std::chrono::milliseconds(1000));
}

// Another account's connections that each send 256 KiB and reconnect when
// answered, and its flood of connects closed at once from two processes:
// the owner is served all the same, and none of its connections waits for
// a dropped SYN's retry.
TEST(LocalCommandService, AnotherAccountsDataAndConnectFloodLeaveTheOwnerServed) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  {
    SCOPED_TRACE("data");
    expect_owner_served(
        65534, std::chrono::milliseconds(1000),
        [](int port, const std::string& host, int stop_fd, int report_fd) {
          run_data_crowd(port, host, 2000, 256 * 1024, stop_fd, report_fd);
        },
        2000);
  }
  {
    SCOPED_TRACE("connect flood");
    expect_owner_served(
        65534, std::chrono::milliseconds(1000),
        [](int port, const std::string&, int stop_fd, int report_fd) {
          // Two processes: one alone never filled the queue of the single
          // thread that used to accept.
          pid_t second = fork();
          run_connect_flood(port, 2000, stop_fd, report_fd);
          if (second == 0) _exit(0);
          waitpid(second, nullptr, 0);
        },
        5000);
  }
}

TEST(LocalCommandService, TheOwnersOwnCrowdLeavesTheOwnerServed) {
  expect_owner_served(-1, std::chrono::milliseconds(1000));
}

// At its limit the server refuses new connections at once instead of
// stalling, keeps serving the heads it holds, and takes new ones again as
// soon as the silent ones pass their deadline.
TEST(LocalCommandService, AtItsLimitItRefusesAndRecovers) {
  LocalServer::Limits limits;
  limits.connections = 16;
  limits.head_deadline = std::chrono::milliseconds(1000);
  Service s(dispatch_command, true, limits);
  std::vector<std::unique_ptr<RawConnection>> slow, silent;
  std::string head = rpc_request(s.host(), kGreet);
  size_t split = head.find("\r\n") + 2;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawConnection>(s.server().port()));
    ASSERT_TRUE(slow.back()->send(head.substr(0, split)));
  }
  for (int i = 0; i < 8; ++i) silent.push_back(std::make_unique<RawConnection>(s.server().port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Full: one more is ended at once, not left hanging.
  RawConnection extra(s.server().port());
  EXPECT_TRUE(extra.closed_by_server(std::chrono::milliseconds(500)));
  // The held heads are still read: each finishes and is answered.
  for (auto& c : slow) ASSERT_TRUE(c->send(head.substr(split)));
  for (auto& c : slow) {
    auto r = c->read(std::chrono::seconds(2));
    ASSERT_TRUE(r);
    EXPECT_EQ(json::parse(r->body)["success"], true);
  }
  // The silent ones end at their deadline, and fresh requests come in.
  for (auto& c : silent) EXPECT_TRUE(c->closed_by_server(std::chrono::seconds(2)));
  RawConnection fresh(s.server().port());
  ASSERT_TRUE(fresh.send(head));
  auto r = fresh.read(std::chrono::seconds(2));
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(r->body)["success"], true);
}

TEST(LocalCommandService, ServesOnlyProcessesOfItsOwnUser) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  Service s;
  int port = s.server().port();
  // A command, and one with a 256 KiB body the server never reads: the
  // answer comes all the same, ahead of the reset that the unread bytes
  // bring.
  std::string big = R"({"command":"clear_database_data","payload":{"note":")" +
                    std::string(256 * 1024, 'x') + "\"}}";
  for (const std::string& body : {std::string(R"({"command":"clear_database_data"})"), big}) {
    SCOPED_TRACE(body.size());
    std::string request = rpc_request(s.host(), body);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
      // Another account: nobody.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      RawConnection c(port);
      c.send(request);
      auto r = c.read();
      std::string answer = r ? std::to_string(r->status) + "\n" + r->body : "none";
      (void)!write(out[1], answer.data(), answer.size());
      _exit(0);
    }
    close(out[1]);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
      answer.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(answer, "403\n" + refusal(rpc_text::kForeignUser).dump());
  }
  EXPECT_EQ(s.reached(), 0);

  // The same request from this user runs.
  auto own = s.rpc(R"({"command":"get_users"})");
  ASSERT_TRUE(own);
  EXPECT_EQ(body_of(own)["success"], true);
}

// Another account's send-and-close loop while the application starts: its
// requests wait in the listen queue before anything is served, and by the
// time they are taken out their client has closed. The loop runs as
// `attacker` in a child, from the moment a port comes on `port_in` for
// 1.5 s, then writes how many requests it sent to `report_out`.
pid_t fork_send_and_close_loop(uid_t attacker, int port_in, int report_out) {
  pid_t child = fork();
  if (child != 0) return child;
  if (setgid(attacker) != 0 || setuid(attacker) != 0) _exit(2);
  int port = 0;
  if (::read(port_in, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(3);
  std::string request = rpc_request(
      "127.0.0.1:" + std::to_string(port),
      R"({"command":"create_customer","payload":{"name":"Begona","phone":"+998900000000"}})");
  long sent = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size()))
      ++sent;
    ::close(fd);
  }
  (void)!::write(report_out, &sent, sizeof sent);
  _exit(0);
}

// The owner's side: binds, lets the loop fill the listen queue, starts
// serving, and counts the commands that ran (-1 when something else
// failed). `sent` is what the loop sent.
int commands_run_while_starting(int port_out, int report_in, long& sent) {
  Service s(dispatch_command, true, {}, /*started=*/false);
  int port = s.server().port();
  if (::write(port_out, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) return -1;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  s.start();
  if (::read(report_in, &sent, sizeof sent) != static_cast<ssize_t>(sizeof sent)) return -1;
  // Whatever is still queued is taken out and judged.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int ran = s.reached();
  // The owner is served all the same.
  RawConnection own(port);
  if (!own.send(rpc_request(s.host(), kGreet)) || !own.read()) return -1;
  return ran;
}

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  int in() const { return fds[0]; }
  int out() const { return fds[1]; }
  void close_out() { ::close(std::exchange(fds[1], -1)); }
};

bool exited_cleanly(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(LocalCommandService, AnotherAccountsQueuedRequestsRunNothingAtStartUp) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  Pipe port, report;
  pid_t loop = fork_send_and_close_loop(65534, port.in(), report.out());
  report.close_out();
  long sent = 0;
  EXPECT_EQ(commands_run_while_starting(port.out(), report.in(), sent), 0);
  EXPECT_TRUE(exited_cleanly(loop));
  EXPECT_GT(sent, 100) << "the loop never got going";
}

// The same with the application run by an account that is not root.
TEST(LocalCommandService, AnotherAccountsQueuedRequestsRunNothingForAnOrdinaryOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
  Pipe port, report, result;
  pid_t loop = fork_send_and_close_loop(65534, port.in(), report.out());
  report.close_out();
  pid_t owner = fork();
  if (owner == 0) {
    // A throwaway account with no entry of its own.
    long outcome[2] = {-1, 0};
    if (setgid(64999) == 0 && setuid(64999) == 0) {
      try {
        outcome[0] = commands_run_while_starting(port.out(), report.in(), outcome[1]);
      } catch (const std::exception& e) {
        std::cerr << "the owner's server did not start: " << e.what() << "\n";
      }
    }
    (void)!::write(result.out(), outcome, sizeof outcome);
    _exit(0);
  }
  result.close_out();
  long outcome[2] = {-1, 0};
  EXPECT_EQ(::read(result.in(), outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
  EXPECT_TRUE(exited_cleanly(owner));
  EXPECT_TRUE(exited_cleanly(loop));
  EXPECT_EQ(outcome[0], 0);
  EXPECT_GT(outcome[1], 100) << "the loop never got going";
}

// A server that cannot have its event loop's descriptors says so from
// start() instead of hanging then or when it is destroyed.
TEST(LocalCommandService, AStartWithoutDescriptorsIsAnError) {
  pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a hang ends the child unclean
    bool reported = false;
    {
      Service s(dispatch_command, true, {}, /*started=*/false);
      // No descriptor past the lowest free one, and no raising the limit.
      int lowest = ::dup(0);
      ::close(lowest);
      rlimit none{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
      if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(3);
      auto started = s.server().start();
      reported = !started && started.error().find("Too many open files") != std::string::npos;
      if (!reported) std::cerr << (started ? "started" : started.error()) << "\n";
    }  // and its end does not wait for ever either
    _exit(reported ? 0 : 1);
  }
  EXPECT_TRUE(exited_cleanly(child));
}

TEST(PageServer, SendsTheStoredBytesAsTheyAre) {
  Service s;
  PageTable table = fixture_page_table();
  const PageEntry* js = find_page_entry(table, "/assets/app.js");
  ASSERT_TRUE(js);
  const PageStream& stream = table.streams[js->stream];
  std::string stored(reinterpret_cast<const char*>(stream.data), stream.size);

  RawConnection c(s.server().port());
  ASSERT_TRUE(
      c.send(get_request(s.host(), "/assets/app.js", "Accept-Encoding: gzip, deflate, br\r\n")));
  auto br = c.read();
  ASSERT_TRUE(br);
  EXPECT_EQ(br->status, 200);
  EXPECT_TRUE(br->has_header("content-encoding: br"));
  EXPECT_TRUE(br->has_header("vary: accept-encoding"));
  EXPECT_EQ(br->body, stored);

  for (const char* accept : {"Accept-Encoding: gzip, deflate\r\n", ""}) {
    SCOPED_TRACE(accept);
    ASSERT_TRUE(c.send(get_request(s.host(), "/assets/app.js", accept)));
    auto plain = c.read();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    EXPECT_EQ(plain->headers.find("content-encoding"), std::string::npos);
    EXPECT_EQ(plain->body, *brotli_decode(stream));
  }

  // Command replies are never compressed either.
  ASSERT_TRUE(c.send("POST /api/rpc HTTP/1.1\r\nHost: " + s.host() +
                     "\r\nAccept-Encoding: gzip, br\r\nContent-Type: application/json\r\n"
                     "Content-Length: " +
                     std::to_string(kGreet.size()) + "\r\n\r\n" + kGreet));
  auto reply = c.read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->headers.find("content-encoding"), std::string::npos);
  EXPECT_EQ(json::parse(reply->body)["success"], true);
}

TEST(LocalCommandService, ThePagesBackupFolderIsTheDataFoldersBackups) {
  Service s;
  auto r = s.rpc(R"({"command":"backup_database","payload":{"targetFolder":"C:\\backups"}})");
  ASSERT_TRUE(r);
  auto b = body_of(r);
  ASSERT_EQ(b["success"], true) << r->body;
  std::filesystem::path written = b["data"].get<std::string>();
  EXPECT_TRUE(written.is_absolute()) << written;
  EXPECT_EQ(written.parent_path(), std::filesystem::absolute(s.app().data_dir() / "backups"));
  EXPECT_TRUE(std::filesystem::exists(written));

  // Any other folder text is the caller's, unchanged.
  TempDir other;
  std::string folder = (other.path() / "C:\\backups2").string();
  auto r2 =
      s.rpc(json{{"command", "backup_database"}, {"payload", {{"targetFolder", folder}}}}.dump());
  ASSERT_TRUE(r2);
  EXPECT_EQ(std::filesystem::path(body_of(r2)["data"].get<std::string>()).parent_path(), folder);
}

}  // namespace

namespace {

std::optional<int> kept_port(const std::filesystem::path& file) {
  std::ifstream in(file);
  int port = 0;
  if (!(in >> port)) return std::nullopt;
  return port;
}

}  // namespace

// Each account keeps the port it first got, so its pages' origin (and their
// local storage) stays the same; one whose preferred port is held by
// another account gets a free one instead of failing.
TEST(PageServer, EachAccountKeepsAPortOfItsOwn) {
  TestApp app;
  TempDir first, second;
  auto file_of = [](const TempDir& d) { return d.path() / "data" / "service-port"; };
  int preferred = 0;
  {
    LocalServer probe(fixture_page_table(), app.app(), dispatch_command);
    ASSERT_TRUE(probe.bind(0));
    preferred = probe.port();
  }

  std::optional<LocalServer> a;
  a.emplace(fixture_page_table(), app.app(), dispatch_command);
  ASSERT_TRUE(bind_account_port(*a, file_of(first), std::nullopt, preferred));
  EXPECT_EQ(a->port(), preferred);
  EXPECT_EQ(kept_port(file_of(first)), preferred);

  // The second account finds the preferred port taken.
  int other = 0;
  {
    LocalServer b(fixture_page_table(), app.app(), dispatch_command);
    ASSERT_TRUE(bind_account_port(b, file_of(second), std::nullopt, preferred));
    other = b.port();
    EXPECT_NE(other, preferred);
    EXPECT_EQ(kept_port(file_of(second)), other);
  }
  // Its next start takes its own port again, not the preferred one.
  a.reset();
  LocalServer again(fixture_page_table(), app.app(), dispatch_command);
  ASSERT_TRUE(bind_account_port(again, file_of(second), std::nullopt, preferred));
  EXPECT_EQ(again.port(), other);

  // A port named by the environment is that port or none.
  LocalServer fixed(fixture_page_table(), app.app(), dispatch_command);
  auto taken = bind_account_port(fixed, file_of(first), other, preferred);
  ASSERT_FALSE(taken);
  EXPECT_NE(taken.error().find("is the port taken?"), std::string::npos);
  EXPECT_EQ(kept_port(file_of(first)), preferred);
}
