// The port of this account's command service, kept from start to start.
#ifndef BROVAN_SHELL_ACCOUNT_PORT_H_
#define BROVAN_SHELL_ACCOUNT_PORT_H_

#include <filesystem>
#include <optional>

#include "lib/command_result.h"
#include "shell/local_server.h"

// Binds `server` to this account's port: `fixed` when the environment
// names one (that port or none); otherwise the port an earlier start kept
// in `port_file`, else `preferred`, else any free loopback port. The port
// bound is kept in `port_file`, so the pages' origin, and with it their
// local storage, stays the same from start to start, and two accounts on
// one machine each keep a port of their own.
CommandResult<void> bind_account_port(LocalServer& server, const std::filesystem::path& port_file,
                                      std::optional<int> fixed, int preferred);

#endif  // BROVAN_SHELL_ACCOUNT_PORT_H_
