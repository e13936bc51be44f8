// The single entry for command calls from the bridge and the local command
// service.
#ifndef BROVAN_COMMAND_INTERFACE_DISPATCHER_H_
#define BROVAN_COMMAND_INTERFACE_DISPATCHER_H_

#include "lib/app_handle.h"
#include "command_interface/command_call.h"

// Matches `call.name` exactly against the 48 commands. For a match it takes
// the call over, answers it exactly once (at once for a synchronous command,
// later from a task for the two asynchronous ones) and returns true. For any
// other name it returns false and leaves the call untouched: the caller then
// rejects it with "Command {} not found".
//
// Synchronous commands run on the calling thread; any thread may call this.
bool dispatch_command(const AppHandle& app, CommandCall& call);

// The "Command {} not found" rejection text for `name`.
std::string command_not_found(const std::string& name);

#endif  // BROVAN_COMMAND_INTERFACE_DISPATCHER_H_
