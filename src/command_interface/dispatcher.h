// The single entry for command calls from the bridge and the local command
// service.
#ifndef BROVAN_COMMAND_INTERFACE_DISPATCHER_H_
#define BROVAN_COMMAND_INTERFACE_DISPATCHER_H_

#include <string_view>

#include "command_interface/command_call.h"
#include "lib/app_handle.h"

// Matches `call.name` exactly against the 48 commands. For a match it takes
// the call over, answers it exactly once (at once for a synchronous command,
// later from a task for the two asynchronous ones) and returns true. For any
// other name it returns false and leaves the call untouched: the caller then
// rejects it with "Command {} not found".
//
// Synchronous commands run on the calling thread; any thread may call this.
bool dispatch_command(const AppHandle& app, CommandCall& call);

// Whether `name` may take long with the database lock held: the lists
// that grow with the years, the reports over whole tables, archiving and
// clearing. The local command service runs them in a lane of their own, one
// at a time, so a quick command is never queued behind them and finds the
// lock free while a listing writes and sends its reply. The backup is not
// one: it lets the lock go between its steps, and must not hold the lane.
bool runs_long(std::string_view name);

// The "Command {} not found" rejection text for `name`.
std::string command_not_found(const std::string& name);

#endif  // BROVAN_COMMAND_INTERFACE_DISPATCHER_H_
