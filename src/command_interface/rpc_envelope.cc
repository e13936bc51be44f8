#include "command_interface/rpc_envelope.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>

#include "command_interface/command_table.h"
#include "command_interface/dispatcher.h"
#include "db/database.h"
#include "records/records.h"

namespace rpc_text {
std::string remote_only(const std::string& command) {
  return fmt::format(
      "\"{}\" buyrug'i faqat bulutli xizmatda mavjud: mahalliy dastur uni bajarmaydi", command);
}
const char kNotJson[] = "So'rov tanasi to'g'ri JSON emas";
const char kNoCommand[] = "So'rovda \"command\" matni yo'q";
const char kNoReply[] = "Buyruq javob bermasdan tugadi";
}  // namespace rpc_text

std::string rpc_error_body(const std::string& message) {
  return nlohmann::json{{"success", false}, {"error", message}}.dump();
}

RpcAnswer rpc_refusal(int status, const std::string& message) {
  return {status, rpc_error_body(message)};
}

namespace {

constexpr std::array<std::string_view, 2> kRemoteOnly = {"register_company", "add_manual_debt"};

// Renames `from` to `to` in `payload` unless `to` is already there.
void rename_key(nlohmann::json& payload, const std::string& from, const std::string& to) {
  if (!payload.is_object() || !payload.contains(from) || payload.contains(to)) return;
  payload[to] = std::move(payload[from]);
  payload.erase(from);
}

// The settings screen always names the same Windows folder for backups;
// here that is the data folder's "backups", beside the database.
void map_backup_folder(const App& app, nlohmann::json& payload) {
  if (!payload.is_object()) return;
  auto it = payload.find("targetFolder");
  if (it == payload.end() || !it->is_string() || *it != kPagesBackupFolder) return;
  std::error_code ec;
  std::filesystem::path folder = database_path(app).parent_path() / "backups";
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  *it = (ec ? folder : absolute).string();
}

// The pages name a few arguments differently from the command table (the
// table's page keys); map those and nothing else.
void map_payload(const App& app, const std::string& command, nlohmann::json& payload) {
  const CommandEntry* entry = find_command(command);
  if (entry == nullptr) return;
  for (const ParamEntry& p : entry->params)
    if (!p.page_key.empty()) rename_key(payload, std::string(p.page_key), std::string(p.key));
  if (command == "backup_database") map_backup_folder(app, payload);
}

// A record's keys renamed to the page keys of its Form, in place.
template <record::Described R>
std::string with_page_keys(const std::string& data) {
  auto v = nlohmann::ordered_json::parse(data, nullptr, false);
  if (!v.is_object()) return data;
  bool renamed = false;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto& [k, val] : v.items()) {
    std::string_view key = k;
    record::for_each_field<R>([&](const auto& f) {
      if (!f.page_key.empty() && f.key() == k) key = f.page_key, renamed = true;
    });
    out[std::string(key)] = val;
  }
  return renamed ? out.dump() : data;
}

// The reports screen reads the net figure as net_profit.
std::string map_result(const std::string& command, std::string data) {
  if (command != "get_financial_report") return data;
  return with_page_keys<FinancialReport>(data);
}

// Calls `done` once: with the command's reply, or, should every copy of
// the reply channel be dropped unanswered, with an error, so that no
// connection waits forever.
class AnswerOnce {
 public:
  explicit AnswerOnce(std::function<void(RpcAnswer)> done) : done_(std::move(done)) {}
  ~AnswerOnce() { answer({500, rpc_error_body(rpc_text::kNoReply)}); }
  AnswerOnce(const AnswerOnce&) = delete;
  AnswerOnce& operator=(const AnswerOnce&) = delete;
  void answer(RpcAnswer a) {
    if (!answered_.exchange(true)) done_(std::move(a));
  }

 private:
  std::function<void(RpcAnswer)> done_;
  std::atomic<bool> answered_{false};
};

}  // namespace

std::span<const std::string_view> remote_only_commands() { return kRemoteOnly; }

bool rpc_runs_long(const std::string& body) {
  auto envelope = nlohmann::json::parse(body, nullptr, false);
  if (!envelope.is_object()) return false;
  auto it = envelope.find("command");
  return it != envelope.end() && it->is_string() && runs_long(it->get_ref<const std::string&>());
}

void run_rpc_envelope(const AppHandle& app, const CommandHandler& handler, const std::string& body,
                      std::function<void(RpcAnswer)> done) {
  auto envelope = nlohmann::json::parse(body, nullptr, false);
  if (envelope.is_discarded()) return done(rpc_refusal(400, rpc_text::kNotJson));
  if (!envelope.is_object() || !envelope.contains("command") || !envelope["command"].is_string())
    return done(rpc_refusal(400, rpc_text::kNoCommand));
  std::string command = envelope["command"].get<std::string>();
  if (std::ranges::find(kRemoteOnly, command) != kRemoteOnly.end())
    return done({200, rpc_error_body(rpc_text::remote_only(command))});

  // One database for every tenant: companyId and x-company-id are accepted
  // and not used.
  CommandCall call;
  call.name = command;
  nlohmann::json payload = nlohmann::json::object();
  if (auto it = envelope.find("payload"); it != envelope.end()) payload = std::move(*it);
  map_payload(*app, command, payload);
  call.args = std::move(payload);

  auto once = std::make_shared<AnswerOnce>(std::move(done));
  call.reply = ReplyChannel([once, command](bool resolved, std::string json) {
    // The envelope is written around the reply in its own buffer: a list of
    // hundreds of megabytes is moved once, never copied into another.
    std::string body = resolved ? map_result(command, std::move(json)) : std::move(json);
    std::string_view head =
        resolved ? "{\"success\":true,\"data\":" : "{\"success\":false,\"error\":";
    body.reserve(head.size() + body.size() + 1);
    body.insert(0, head);
    body += '}';
    once->answer({200, std::move(body)});
  });
  if (!handler(app, call)) call.reply.reject_text(command_not_found(command));
}
