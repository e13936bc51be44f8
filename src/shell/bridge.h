// The command bridge: the pages' window.webkit.messageHandlers.brovan
// messages ({"cmd", "args"}), answered through the script-message reply.
// Only the application's own pages reach it; calls that come before the
// setup hook has finished wait for it.
#ifndef BROVAN_SHELL_BRIDGE_H_
#define BROVAN_SHELL_BRIDGE_H_

#include "shell/shell_state.h"

// Registers the bridge's handler on `content`.
void connect_bridge(Shell& shell, WebKitUserContentManager* content);

// Routes one call under the pages' grant: a command, a module operation or
// a core module's.
void route_call(Shell& shell, CommandCall& call);

#endif  // BROVAN_SHELL_BRIDGE_H_
