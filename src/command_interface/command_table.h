// The command table: every command the dispatcher answers, with its
// argument keys in declared order and their kinds, and its invoker (which
// runs the body on the calling thread or as a task). The dispatcher, the local
// command service's key mapping, the fuzzer and the tests read this one
// list, so adding or changing a command is one edit in command_table.cc.
#ifndef BROVAN_COMMAND_INTERFACE_COMMAND_TABLE_H_
#define BROVAN_COMMAND_INTERFACE_COMMAND_TABLE_H_

#include <span>
#include <string_view>
#include <vector>

#include "command_interface/args.h"
#include "command_interface/command_call.h"
#include "lib/app_handle.h"

struct ParamEntry {
  std::string_view key;  // the camelCase key the arguments carry
  ParamKind kind;
  // The name the pages send instead, where it differs; the local command
  // service renames it to `key`. Empty where the pages send `key`.
  std::string_view page_key = {};
};

struct CommandEntry;
// Reads the call's parameters by the entry's keys, runs the body and
// answers the call once. A posting command's invoker instead moves the call,
// unread, into a task on the runtime, which answers it.
using Invoker = void (*)(const CommandEntry& entry, const AppHandle& app, CommandCall& call);

struct CommandEntry {
  std::string_view name;
  std::vector<ParamEntry> params;  // after the state, in declared order
  Invoker invoke;
};

// The 48 commands, in the order of the table.
std::span<const CommandEntry> command_table();

// The command named exactly `name` (byte for byte, case-sensitive), or null.
const CommandEntry* find_command(std::string_view name);

#endif  // BROVAN_COMMAND_INTERFACE_COMMAND_TABLE_H_
