// A command call dispatched without waiting for its reply, for tests of the
// asynchronous commands: the test can look at the call while it is open and
// wait for its one reply later.
#ifndef BROVAN_TESTS_SUPPORT_PENDING_CALL_H_
#define BROVAN_TESTS_SUPPORT_PENDING_CALL_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/app_handle.h"
#include "support/test_app.h"

class PendingCall {
 public:
  // Dispatches `name` with the JSON text `args`; `handled` tells what the
  // dispatcher returned.
  PendingCall(const AppHandle& app, const std::string& name, const std::string& args);

  bool handled() const { return handled_; }
  // Whether the reply has arrived (never blocks).
  bool replied() const;
  // Waits for the reply; nullopt when none came within `timeout`.
  std::optional<Reply> wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

 private:
  struct Slot {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Reply reply;
  };
  std::shared_ptr<Slot> slot_;
  bool handled_ = false;
};

#endif  // BROVAN_TESTS_SUPPORT_PENDING_CALL_H_
