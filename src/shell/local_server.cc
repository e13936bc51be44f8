#include "shell/local_server.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/json_depth.h"
#include "lib/startup_trace.h"
#include "shell/http_service.h"

namespace rpc_text {
const char kForeignUser[] =
    "Ruxsat etilmagan foydalanuvchi: so'rov faqat dasturni ishga tushirgan foydalanuvchi "
    "jarayonlaridan qabul qilinadi";
const char kForeignHost[] =
    "Ruxsat etilmagan manzil: so'rov dasturning o'z manziliga yuborilishi kerak";
const char kForeignOrigin[] =
    "Ruxsat etilmagan manba: so'rov faqat dasturning o'z sahifalaridan qabul qilinadi";
const char kMethod[] = "Faqat POST so'rovi qabul qilinadi";
const char kContentType[] = "So'rov turi application/json bo'lishi kerak";
const char kTooDeep[] = "So'rov tanasi juda chuqur: JSON 512 darajadan oshmasligi kerak";
const char kTooLarge[] = "So'rov hajmi 1 MB dan oshmasligi kerak";
const char kClosing[] = "Dastur yopilmoqda";
}  // namespace rpc_text

namespace {

HttpAnswer refusal(int status, const std::string& message) {
  RpcAnswer a = rpc_refusal(status, message);
  return json_answer(a.status, std::move(a.body));
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool is_json_content_type(const std::string* value) {
  if (value == nullptr) return false;
  std::string v = lower(*value);
  std::string media = v.substr(0, v.find(';'));
  std::erase_if(media, [](char c) { return c == ' ' || c == '\t'; });
  return media == "application/json";
}

}  // namespace

LocalServer::LocalServer(PageTable pages, AppHandle app, CommandHandler handler, Limits limits)
    : pages_(pages),
      app_(std::move(app)),
      handler_(std::move(handler)),
      served_user_(geteuid()),
      limits_(limits),
      commands_(std::make_unique<TaskRuntime>(4)),
      long_commands_(std::make_unique<TaskRuntime>(1)) {}

LocalServer::~LocalServer() {
  stop();
  long_commands_.reset();
  commands_.reset();
}

std::string LocalServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

CommandResult<void> LocalServer::bind(int port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return fail(fmt::format("cannot create a socket: {}", std::strerror(errno)));
  // SO_REUSEADDR only: SO_REUSEPORT would let a second process bind our
  // port and take a share of the pages' requests.
  int yes = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // The queue holds every connection the limits allow and more, so a crowd
  // that reconnects at once never overflows it and drops the owner's
  // connection (the kernel caps it at net.core.somaxconn).
  int backlog = static_cast<int>(std::min<size_t>(2 * limits_.connections + 1024, 65535));
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd.get(), backlog) != 0) {
    if (port == 0) return fail("cannot listen on 127.0.0.1");
    return fail(fmt::format("cannot listen on 127.0.0.1:{} (is the port taken?)", port));
  }
  socklen_t len = sizeof addr;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  listening_ = std::move(fd);
  return {};
}

CommandResult<void> LocalServer::start() {
  if (!listening_.valid()) return fail("the page server is not bound");
  // Each connection is one descriptor, and each stranger's waiting for its
  // answer; the rest of the process needs some too.
  constexpr size_t kReserve = 512;
  size_t files = raise_open_file_limit(4 * limits_.connections + kReserve);
  HttpServiceOptions options;
  options.owner = served_user_;
  options.connections =
      files > kReserve + 256 ? std::min(limits_.connections, (files - kReserve) / 4) : size_t{64};
  options.head_deadline = limits_.head_deadline;
  options.max_head_bytes = kConnectionMemoryBytes;
  options.max_body_bytes = kMaxRpcBodyBytes;
  options.foreign = refusal(403, rpc_text::kForeignUser);
  options.too_large = refusal(413, rpc_text::kTooLarge);
  auto service = HttpService::start(
      std::move(listening_), std::move(options),
      [this](const HttpHead& head) { return screen(head); },
      [this](HttpRequest& request, const HttpResponder& responder) {
        return serve(request, responder);
      });
  if (!service) return fail("cannot start the page server: " + service.error());
  service_ = std::move(*service);
  return {};
}

void LocalServer::stop() {
  if (!service_) return;
  // A command that never got the state is answered now; one still running
  // is answered by the service, and its own reply, later, is dropped.
  abandon(rpc_text::kClosing);
  service_->stop(refusal(503, rpc_text::kClosing));
  service_.reset();
}

void LocalServer::set_ready() {
  std::lock_guard<std::mutex> lock(ready_mutex_);
  if (ready_) return;
  ready_ = true;
  ready_cv_.notify_all();
}

void LocalServer::abandon(const std::string& reason) {
  std::lock_guard<std::mutex> lock(ready_mutex_);
  if (ready_) return;
  abandoned_ = reason.empty() ? "setup failed" : reason;
  ready_ = true;
  ready_cv_.notify_all();
}

bool LocalServer::wait_ready(std::string& reason) {
  std::unique_lock<std::mutex> lock(ready_mutex_);
  ready_cv_.wait(lock, [this] { return ready_; });
  reason = abandoned_;
  return abandoned_.empty();
}

std::optional<HttpAnswer> LocalServer::screen(const HttpHead& head) const {
  const std::string* host = head.field("host");
  if (host == nullptr || lower(*host) != "127.0.0.1:" + std::to_string(port_))
    return refusal(403, rpc_text::kForeignHost);
  const std::string* page_origin = head.field("origin");
  if (page_origin != nullptr && *page_origin != origin())
    return refusal(403, rpc_text::kForeignOrigin);
  if (head.path != "/api/rpc") {
    if (head.method == "GET" || head.method == "HEAD") return std::nullopt;
    return refusal(404, "HTTP 404");
  }
  if (head.method == "OPTIONS") return std::nullopt;
  if (head.method != "POST") {
    HttpAnswer a = refusal(405, rpc_text::kMethod);
    a.headers = {{"Allow", "POST"}};
    return a;
  }
  if (!is_json_content_type(head.field("content-type")))
    return refusal(415, rpc_text::kContentType);
  return std::nullopt;
}

std::optional<HttpAnswer> LocalServer::serve(HttpRequest& request, const HttpResponder& responder) {
  const HttpHead& head = request.head;
  if (head.path != "/api/rpc") {
    trace_startup("first-page-request");
    return page_answer(pages_, head.path, head.field("accept-encoding"));
  }
  if (head.method == "OPTIONS") {
    // Our own origin never needs a preflight; answer it all the same.
    HttpAnswer a;
    a.status = 204;
    a.headers = {{"Access-Control-Allow-Origin", origin()},
                 {"Access-Control-Allow-Methods", "POST"},
                 {"Access-Control-Allow-Headers", "Content-Type, x-company-id"}};
    return a;
  }
  if (json_nesting_exceeds(request.body)) return refusal(400, rpc_text::kTooDeep);
  trace_startup("first-command");
  start_command(std::move(request.body), responder);
  return std::nullopt;
}

void LocalServer::start_command(std::string body, const HttpResponder& responder) {
  // The lists and reports that grow with the years queue in a lane of
  // their own, one at a time: a quick command never waits behind a crowd of
  // them, and finds the lock free while one writes its reply.
  TaskRuntime& lane = rpc_runs_long(body) ? *long_commands_ : *commands_;
  lane.spawn([this, responder, body = std::move(body)] {
    auto reply = [responder](RpcAnswer a) {
      responder.answer(json_answer(a.status, std::move(a.body)));
    };
    std::string reason;
    if (!wait_ready(reason)) return reply(rpc_refusal(503, reason));
    run_rpc_envelope(app_, handler_, body, reply);
  });
}
