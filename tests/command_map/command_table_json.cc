// Writes the command table to standard output as JSON, for the check of the
// pages' command map: each command with its keys in order, their kinds and
// page keys, and the commands that only the remote service knows.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "command_interface/command_table.h"
#include "command_interface/rpc_envelope.h"

namespace {

const char* kind_name(ParamKind kind) {
  switch (kind) {
    case ParamKind::kInt:
      return "int";
    case ParamKind::kReal:
      return "real";
    case ParamKind::kText:
      return "text";
    case ParamKind::kNameText:
      return "nameText";
    case ParamKind::kOptText:
      return "optText";
    case ParamKind::kOptInt:
      return "optInt";
    case ParamKind::kCartItems:
      return "cartItems";
    case ParamKind::kDealerItems:
      return "dealerItems";
  }
  return "?";
}

}  // namespace

int main() {
  nlohmann::ordered_json commands = nlohmann::ordered_json::array();
  for (const CommandEntry& entry : command_table()) {
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const ParamEntry& p : entry.params) {
      params.push_back({{"key", p.key}, {"kind", kind_name(p.kind)}, {"pageKey", p.page_key}});
    }
    commands.push_back({{"name", entry.name}, {"params", std::move(params)}});
  }
  nlohmann::ordered_json remote = nlohmann::ordered_json::array();
  for (std::string_view name : remote_only_commands()) remote.push_back(name);
  nlohmann::ordered_json out = {{"commands", std::move(commands)}, {"remoteOnly", std::move(remote)}};
  std::puts(out.dump(2).c_str());
  return 0;
}
