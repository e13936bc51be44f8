// 100 concurrent assign_to_designer calls against a loopback order sync
// service that answers each post after 1 s, with a get_customers sent
// while the posts are pending. Targets: every call replied within 1.5 s of
// the first dispatch, and get_customers answered in under 50 ms: the posts
// wait on the HTTP client's I/O thread, holding neither the database lock
// nor a worker thread.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/order_sync.h"
#include "support/pending_call.h"
#include "support/sync_server.h"
#include "support/test_app.h"

namespace {

constexpr int kCalls = 100;

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main() {
  SyncServer server;
  server.respond(200, std::chrono::seconds(1));
  set_sync_post_settings_for_testing(SyncPostSettings{server.base_url()});
  TestApp t;
  {
    auto conn = t.raw();
    (void)conn.execute("INSERT INTO customers (name, phone) VALUES ('Ali', '+998')");
    (void)conn.execute(
        "INSERT INTO users (username, password_hash, role, telegram_id) VALUES ('dilshod', 'x', "
        "'dizayner', '7001')");
    (void)conn.execute("BEGIN");
    for (int i = 0; i < kCalls; ++i) {
      (void)conn.execute(
          "INSERT INTO orders (customer_id, total_amount, status) VALUES (1, 5000, "
          "'Yangi')");
      (void)conn.execute(
          "INSERT INTO order_items (order_id, service_id, quantity, price) VALUES "
          "(last_insert_rowid(), 1, 2, 2500)");
    }
    (void)conn.execute("COMMIT");
  }
  std::string designer = t.scalar("SELECT id FROM users WHERE username = 'dilshod'");
  std::string first_order = t.scalar("SELECT MIN(id) FROM orders");

  auto start = Clock::now();
  std::vector<std::unique_ptr<PendingCall>> calls;
  for (int i = 0; i < kCalls; ++i)
    calls.push_back(std::make_unique<PendingCall>(
        t.app(), "assign_to_designer",
        "{\"orderId\":" + std::to_string(std::stoll(first_order) + i) +
            ",\"designerId\":" + designer + "}"));
  auto dispatched = Clock::now();

  // Sent while the posts are pending.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto sync_start = Clock::now();
  Reply customers = t.call("get_customers");
  double sync_ms = ms_between(sync_start, Clock::now());
  size_t in_flight = server.request_count();

  int failures = 0;
  Clock::time_point last = start;
  for (auto& call : calls) {
    auto reply = call->wait(std::chrono::seconds(30));
    if (!reply || !reply->resolved) ++failures;
    last = std::max(last, Clock::now());
  }
  double all_ms = ms_between(start, last);
  set_sync_post_settings_for_testing(std::nullopt);

  std::printf("%d concurrent assign_to_designer, service answers after 1 s\n", kCalls);
  std::printf("  dispatching all: %.1f ms\n", ms_between(start, dispatched));
  std::printf("  all replied after %.1f ms (target <= 1500 ms)%s\n", all_ms,
              failures ? "  [some calls failed]" : "");
  std::printf("  get_customers meanwhile: %.2f ms (target < 50 ms), %zu posts at the service\n",
              sync_ms, in_flight);
  std::printf("  posts received: %zu\n", server.request_count());
  bool ok = failures == 0 && customers.resolved && all_ms <= 1500 && sync_ms < 50;
  return ok ? 0 : 1;
}
