#include "support/pending_call.h"

#include "command_interface/dispatcher.h"

PendingCall::PendingCall(const AppHandle& app, const std::string& name, const std::string& args)
    : slot_(std::make_shared<Slot>()) {
  CommandCall call;
  call.name = name;
  call.args = nlohmann::json::parse(args);
  auto slot = slot_;
  call.reply = ReplyChannel([slot](bool resolved, std::string json) {
    std::lock_guard<std::mutex> lock(slot->m);
    slot->reply.handled = true;
    slot->reply.resolved = resolved;
    slot->reply.json = std::move(json);
    slot->done = true;
    slot->cv.notify_all();
  });
  handled_ = dispatch_command(app, call);
}

bool PendingCall::replied() const {
  std::lock_guard<std::mutex> lock(slot_->m);
  return slot_->done;
}

std::optional<Reply> PendingCall::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(slot_->m);
  if (!slot_->cv.wait_for(lock, timeout, [&] { return slot_->done; })) return std::nullopt;
  return slot_->reply;
}
