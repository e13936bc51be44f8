// The page server and the local command service, driven over real loopback
// HTTP.
#include "shell/local_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "command_interface/dispatcher.h"
#include "support/test_app.h"

PageTable fixture_page_table();

namespace {

using nlohmann::json;

// A server on a free port over a fresh database; `handler` defaults to the
// real dispatcher, and every call that reaches it is counted.
class Service {
 public:
  explicit Service(CommandHandler handler = dispatch_command, bool ready = true)
      : inner_(std::move(handler)),
        server_(fixture_page_table(), app_.app(), [this](const AppHandle& a, CommandCall& c) {
          ++reached_;
          return inner_(a, c);
        }) {
    auto bound = server_.bind(0);
    if (!bound) throw std::runtime_error(bound.error());
    if (ready) server_.set_ready();
    server_.start();
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", server_.port());
    c.set_read_timeout(60, 0);
    return c;
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  int reached() const { return reached_.load(); }
  LocalServer& server() { return server_; }
  TestApp& app() { return app_; }

  // POSTs `body` to /api/rpc as JSON.
  httplib::Result rpc(const std::string& body, httplib::Headers headers = {}) {
    return client().Post("/api/rpc", headers, body, "application/json");
  }

 private:
  TestApp app_;
  CommandHandler inner_;
  std::atomic<int> reached_{0};
  LocalServer server_;
};

json body_of(const httplib::Result& r) { return json::parse(r->body); }

TEST(LocalCommandService, AnswersCommandsInTheEnvelope) {
  Service s;
  auto r = s.rpc(R"({"command":"greet","payload":{"name":"Ali"},"companyId":"COMP-AB12"})",
                 {{"x-company-id", "COMP-AB12"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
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
    std::function<httplib::Result(httplib::Client&)> send;
    int status;
    const char* error;
  };
  const std::string greet = R"({"command":"greet","payload":{"name":"x"}})";
  const Case cases[] = {
      {"foreign Host (DNS rebinding)",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", {{"Host", "evil.example:" + std::to_string(s.server().port())}},
                       greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"localhost is not the address the pages use",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", {{"Host", "localhost:" + std::to_string(s.server().port())}},
                       greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"own host, other port",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", {{"Host", "127.0.0.1:1"}}, greet, "application/json");
       },
       403, rpc_text::kForeignHost},
      {"foreign Origin",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", {{"Origin", "http://evil.example"}}, greet, "application/json");
       },
       403, rpc_text::kForeignOrigin},
      {"opaque Origin",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", {{"Origin", "null"}}, greet, "application/json");
       },
       403, rpc_text::kForeignOrigin},
      {"foreign Origin on a page file",
       [&](httplib::Client& c) {
         return c.Get("/", {{"Origin", "http://evil.example"}});
       },
       403, rpc_text::kForeignOrigin},
      {"GET", [&](httplib::Client& c) { return c.Get("/api/rpc"); }, 405, rpc_text::kMethod},
      {"PUT", [&](httplib::Client& c) { return c.Put("/api/rpc", greet, "application/json"); }, 405,
       rpc_text::kMethod},
      {"DELETE", [&](httplib::Client& c) { return c.Delete("/api/rpc"); }, 405, rpc_text::kMethod},
      {"text/plain", [&](httplib::Client& c) { return c.Post("/api/rpc", greet, "text/plain"); },
       415, rpc_text::kContentType},
      {"form",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", greet, "application/x-www-form-urlencoded");
       },
       415, rpc_text::kContentType},
      {"not JSON",
       [&](httplib::Client& c) { return c.Post("/api/rpc", "{\"command\":", "application/json"); },
       400, rpc_text::kNotJson},
      {"JSON without a command",
       [&](httplib::Client& c) { return c.Post("/api/rpc", "[1,2]", "application/json"); }, 400,
       rpc_text::kNoCommand},
      {"command not a string",
       [&](httplib::Client& c) {
         return c.Post("/api/rpc", R"({"command":5})", "application/json");
       },
       400, rpc_text::kNoCommand},
      {"over 1 MiB",
       [&](httplib::Client& c) { return c.Post("/api/rpc", big, "application/json"); }, 413,
       rpc_text::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto client = s.client();
    auto r = c.send(client);
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status);
    auto b = json::parse(r->body, nullptr, false);
    EXPECT_EQ(b, (json{{"success", false}, {"error", c.error}})) << r->body;
  }
  EXPECT_EQ(s.reached(), 0);

  // The same request from its own origin, with the charset parameter,
  // passes; one byte under the limit too.
  auto ok =
      s.client().Post("/api/rpc", {{"Origin", own}}, greet, "application/json; charset=UTF-8");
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
  auto root = client.Get("/");
  auto missing = client.Get("/no/such/page");
  ASSERT_TRUE(root && missing);
  EXPECT_EQ(root->status, 200);
  EXPECT_EQ(root->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(missing->body, root->body);

  auto a = client.Get("/App-logo.png");
  auto b = client.Get("/logo.png");
  auto c = client.Get("/kadoreq%20LOGOO.png");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(a->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(a->body, b->body);
  EXPECT_EQ(a->body, c->body);

  auto js = client.Get("/assets/app.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->get_header_value("Content-Type"), "text/javascript");
  EXPECT_NE(js->body.find("fixture script"), std::string::npos);
}

TEST(PageServer, PortInUseIsAnError) {
  Service s;
  LocalServer second(fixture_page_table(), s.app().app(), dispatch_command);
  auto r = second.bind(s.server().port());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("is the port taken?"), std::string::npos);
}

}  // namespace
