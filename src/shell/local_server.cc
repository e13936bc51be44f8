#include "shell/local_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <thread>

#include "command_interface/dispatcher.h"
#include "lib/text_format.h"

namespace rpc_text {
std::string remote_only(const std::string& command) {
  return text::format(
      "\"{}\" buyrug'i faqat bulutli xizmatda mavjud: mahalliy dastur uni bajarmaydi", command);
}
const char kForeignHost[] =
    "Ruxsat etilmagan manzil: so'rov dasturning o'z manziliga yuborilishi kerak";
const char kForeignOrigin[] =
    "Ruxsat etilmagan manba: so'rov faqat dasturning o'z sahifalaridan qabul qilinadi";
const char kMethod[] = "Faqat POST so'rovi qabul qilinadi";
const char kContentType[] = "So'rov turi application/json bo'lishi kerak";
const char kNotJson[] = "So'rov tanasi to'g'ri JSON emas";
const char kTooLarge[] = "So'rov hajmi 1 MB dan oshmasligi kerak";
const char kNoCommand[] = "So'rovda \"command\" matni yo'q";
}  // namespace rpc_text

namespace {

std::string error_body(const std::string& message) {
  return nlohmann::json{{"success", false}, {"error", message}}.dump();
}

RpcAnswer refuse(int status, const std::string& message) { return {status, error_body(message)}; }

// Renames `from` to `to` in `payload` unless `to` is already there.
void rename_key(nlohmann::json& payload, const char* from, const char* to) {
  if (!payload.is_object() || !payload.contains(from) || payload.contains(to)) return;
  payload[to] = std::move(payload[from]);
  payload.erase(from);
}

// The pages name a few arguments differently from the command table; map
// those and nothing else.
void map_payload(const std::string& command, nlohmann::json& payload) {
  if (command == "register_device") {
    rename_key(payload, "device_id", "deviceId");
    rename_key(payload, "user_agent", "userAgent");
  } else if (command == "get_expenses" || command == "create_expense") {
    rename_key(payload, "user_id", "userId");
  }
}

// The reports screen reads the net figure as net_profit.
std::string map_result(const std::string& command, const std::string& data) {
  if (command != "get_financial_report") return data;
  auto v = nlohmann::ordered_json::parse(data, nullptr, false);
  if (!v.is_object() || !v.contains("net_balance")) return data;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [k, val] : v.items()) out[k == "net_balance" ? "net_profit" : k] = val;
  return out.dump();
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_json_content_type(const std::string& value) {
  std::string v = lower(value);
  size_t semi = v.find(';');
  std::string media = v.substr(0, semi);
  media.erase(
      std::remove_if(media.begin(), media.end(), [](unsigned char c) { return std::isspace(c); }),
      media.end());
  return media == "application/json";
}

}  // namespace

RpcAnswer run_rpc_envelope(const AppHandle& app, const CommandHandler& handler,
                           const std::string& body) {
  auto envelope = nlohmann::json::parse(body, nullptr, false);
  if (envelope.is_discarded()) return refuse(400, rpc_text::kNotJson);
  if (!envelope.is_object() || !envelope.contains("command") || !envelope["command"].is_string())
    return refuse(400, rpc_text::kNoCommand);
  std::string command = envelope["command"].get<std::string>();
  if (command == "register_company" || command == "add_manual_debt")
    return {200, error_body(rpc_text::remote_only(command))};

  // One database for every tenant: companyId and x-company-id are accepted
  // and not used.
  CommandCall call;
  call.name = command;
  nlohmann::json payload = nlohmann::json::object();
  if (auto it = envelope.find("payload"); it != envelope.end()) payload = *it;
  map_payload(command, payload);
  call.args = std::move(payload);

  auto done = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  auto reply = done->get_future();
  call.reply = ReplyChannel([done](bool resolved, std::string json) {
    done->set_value({resolved, std::move(json)});
  });
  if (!handler(app, call)) return {200, error_body(command_not_found(command))};
  // Asynchronous commands answer later, from a worker.
  auto [resolved, json] = reply.get();
  if (resolved) return {200, "{\"success\":true,\"data\":" + map_result(command, json) + "}"};
  return {200, "{\"success\":false,\"error\":" + json + "}"};
}

LocalServer::LocalServer(PageTable pages, AppHandle app, CommandHandler handler)
    : pages_(pages),
      app_(std::move(app)),
      handler_(std::move(handler)),
      server_(std::make_unique<httplib::Server>()) {}

LocalServer::~LocalServer() { stop(); }

std::string LocalServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

CommandResult<void> LocalServer::bind(int port) {
  httplib::Server& s = *server_;
  s.set_payload_max_length(kMaxRpcBodyBytes);
  // The library's default adds SO_REUSEPORT, which would let a second
  // process bind our port and take a share of the pages' requests.
  s.set_socket_options([](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  s.set_keep_alive_max_count(1000);

  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    std::string own_host = "127.0.0.1:" + std::to_string(port_);
    auto answer = [&](int status, const char* message) {
      res.status = status;
      res.set_content(error_body(message), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    };
    if (lower(req.get_header_value("Host")) != own_host) return answer(403, rpc_text::kForeignHost);
    if (req.has_header("Origin") && req.get_header_value("Origin") != origin())
      return answer(403, rpc_text::kForeignOrigin);
    if (req.path == "/api/rpc") {
      if (req.method == "OPTIONS") {
        // Our own origin never needs a preflight; answer it all the same.
        res.status = 204;
        res.set_header("Access-Control-Allow-Origin", origin());
        res.set_header("Access-Control-Allow-Methods", "POST");
        res.set_header("Access-Control-Allow-Headers", "Content-Type, x-company-id");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (req.method != "POST") {
        res.set_header("Allow", "POST");
        return answer(405, rpc_text::kMethod);
      }
      if (!is_json_content_type(req.get_header_value("Content-Type")))
        return answer(415, rpc_text::kContentType);
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Fills in the JSON body of the errors that the library answers itself
  // (a body over the limit, a malformed request).
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    res.set_content(error_body(res.status == 413 ? std::string(rpc_text::kTooLarge)
                                                 : "HTTP " + std::to_string(res.status)),
                    "application/json");
  });

  s.Post("/api/rpc", [this](const httplib::Request& req, httplib::Response& res) {
    if (!wait_ready()) {
      res.status = 503;
      res.set_content(error_body(abandoned_), "application/json");
      return;
    }
    RpcAnswer a = run_rpc_envelope(app_, handler_, req.body);
    res.status = a.status;
    res.set_content(a.body, "application/json");
  });

  auto serve = [this](const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    auto file = serve_page(pages_, req.path);
    if (!file) {
      res.status = 404;
      res.set_content(error_body(file.error()), "application/json");
      return;
    }
    res.set_content(std::move(file->body), file->media_type.c_str());
  };
  s.Get(R"(/.*)", serve);

  if (port == 0) {
    port_ = s.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return fail("cannot listen on 127.0.0.1");
  } else {
    port_ = port;
    if (!s.bind_to_port("127.0.0.1", port))
      return fail(text::format("cannot listen on 127.0.0.1:{} (is the port taken?)", port));
  }
  return {};
}

void LocalServer::start() {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    server_->listen_after_bind();
    ended->store(true);
  });
  // stop() before the loop has begun would be lost and leave it serving
  // forever, so return only once it runs (or has given up).
  while (!server_->is_running() && !ended->load()) std::this_thread::yield();
}

void LocalServer::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

void LocalServer::set_ready() {
  std::lock_guard<std::mutex> lock(ready_mutex_);
  ready_ = true;
  ready_cv_.notify_all();
}

void LocalServer::abandon(const std::string& reason) {
  std::lock_guard<std::mutex> lock(ready_mutex_);
  abandoned_ = reason.empty() ? "setup failed" : reason;
  ready_ = true;
  ready_cv_.notify_all();
}

bool LocalServer::wait_ready() {
  std::unique_lock<std::mutex> lock(ready_mutex_);
  ready_cv_.wait(lock, [this] { return ready_; });
  return abandoned_.empty();
}
