// The pages' command envelope: a POST /api/rpc body ({"command", "payload",
// "companyId"}) run through the command handler, and its answer
// ({"success", "data"} or {"success", "error"}). It knows commands, not
// HTTP: the local server hands it a body that has passed the transport
// checks and sends back what it answers.
#ifndef BROVAN_COMMAND_INTERFACE_RPC_ENVELOPE_H_
#define BROVAN_COMMAND_INTERFACE_RPC_ENVELOPE_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "command_interface/command_call.h"
#include "lib/app_handle.h"

// An HTTP answer of the command service: status and JSON body.
struct RpcAnswer {
  int status = 200;
  std::string body;
};

// The envelope's error form, {"success": false, "error": message}, and an
// answer that carries it: every refusal of the service is written so.
std::string rpc_error_body(const std::string& message);
RpcAnswer rpc_refusal(int status, const std::string& message);

// Runs one envelope `body` through `handler` and calls `done` exactly once
// with the answer: at once for a refused envelope or a synchronous command,
// later (from whichever thread replies) for an asynchronous one. Maps the
// few keys in which the pages differ from the command table and refuses the
// commands that only the remote service knows.
void run_rpc_envelope(const AppHandle& app, const CommandHandler& handler, const std::string& body,
                      std::function<void(RpcAnswer)> done);

// Whether the envelope `body` names a command that runs_long: the local
// server queues those in their own lane.
bool rpc_runs_long(const std::string& body);

// The commands that only the shop's remote command service knows: the
// envelope refuses them with rpc_text::remote_only.
std::span<const std::string_view> remote_only_commands();

// The envelope's refusal texts, shared with the tests.
namespace rpc_text {
std::string remote_only(const std::string& command);
extern const char kNotJson[];
extern const char kNoCommand[];
extern const char kNoReply[];
}  // namespace rpc_text

// The folder text the settings screen always sends for backups.
inline constexpr const char* kPagesBackupFolder = "C:\\backups";

#endif  // BROVAN_COMMAND_INTERFACE_RPC_ENVELOPE_H_
