// The two asynchronous commands, run as tasks on the shared runtime. Each
// reads its parameters on its first run, does its database work under the
// lock in one go, releases the lock, awaits the order sync post without
// holding a worker thread, and then answers the call.
#ifndef BROVAN_COMMAND_INTERFACE_ASYNC_COMMANDS_H_
#define BROVAN_COMMAND_INTERFACE_ASYNC_COMMANDS_H_

#include "lib/app_handle.h"
#include "command_interface/command_call.h"

// Started by the dispatcher with spawn_command_future; run on a worker.
void invoke_assign_to_designer(AppHandle app, CommandCall call);
void invoke_update_order_status(AppHandle app, CommandCall call);

#endif  // BROVAN_COMMAND_INTERFACE_ASYNC_COMMANDS_H_
