// One command call as the shell delivers it: a name, the JSON arguments (or
// a raw-bytes payload) and a reply channel that answers exactly once.
#ifndef BROVAN_COMMAND_INTERFACE_COMMAND_CALL_H_
#define BROVAN_COMMAND_INTERFACE_COMMAND_CALL_H_

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lib/app_handle.h"

// Receives the one reply of a call: `resolved` true with the value's JSON
// text, false with the rejection's JSON text (always a JSON string here).
using ReplyFn = std::function<void(bool resolved, std::string json)>;

// The one reply of a call. Copies share it: any copy may answer, from any
// thread, at the same time as another; the first answer is delivered and
// the rest are ignored, so a call never gets two replies. The ReplyFn runs
// on the thread whose answer won, outside any lock of this class.
class ReplyChannel {
 public:
  ReplyChannel() = default;
  explicit ReplyChannel(ReplyFn fn) : state_(std::make_shared<State>(std::move(fn))) {}

  // Each answers the call unless it was answered already.
  void resolve(std::string json_text);
  void reject(std::string json_text);
  // Rejects with `text` written as a JSON string.
  void reject_text(const std::string& text);

  // Whether an answer has been taken (by any copy); a channel without a
  // ReplyFn counts as answered.
  bool replied() const {
    return state_ == nullptr || state_->taken.load(std::memory_order_acquire);
  }

 private:
  struct State {
    explicit State(ReplyFn f) : fn(std::move(f)), taken(fn == nullptr) {}
    ReplyFn fn;
    // Set by the one answer that may call fn; fn is touched only by it.
    std::atomic<bool> taken;
  };
  void send(bool resolved, std::string json);
  std::shared_ptr<State> state_;
};

struct CommandCall {
  std::string name;
  // The arguments; absent when the page sent raw bytes.
  std::optional<nlohmann::json> args;
  ReplyChannel reply;
};

// Takes a call over and answers it (true), or leaves it alone (false) when
// it names no command. The dispatcher is one; the bridge and the local
// command service each hold one.
using CommandHandler = std::function<bool(const AppHandle&, CommandCall&)>;

#endif  // BROVAN_COMMAND_INTERFACE_COMMAND_CALL_H_
