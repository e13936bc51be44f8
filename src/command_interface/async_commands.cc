#include "command_interface/async_commands.h"

#include <exception>
#include <string>
#include <utility>

#include "command_interface/args.h"
#include "commands/workflow.h"
#include "db/db_state.h"

// Lifetime rule of these tasks: a worker thread must not hold the last
// reference to the application after the call has been answered, or the
// runtime could be destroyed from one of its own workers. So every reply
// given on a worker comes after the worker's handle is dropped, and a body
// that posts takes the handle along to the HTTP client's I/O thread.

namespace {

using namespace args;

// Called on the I/O thread when the post has ended: the reply (always null
// by then) is given from a new task on the runtime.
PostEnded reply_after_post(AppHandle app, ReplyChannel reply) {
  return [app = std::move(app), reply = std::move(reply)]() {
    ReplyChannel channel = reply;
    app->spawn_command_future([channel]() mutable {
      try {
        channel.resolve("null");
      } catch (...) {
        // The reply's receiver failed; the worker thread lives on.
      }
    });
  };
}

void reject_now(AppHandle& app, CommandCall& call, const std::string& text) {
  app.reset();
  call.reply.reject_text(text);
}

// Runs `start(state)`; any exception that escapes still gets the call its
// one answer and leaves the worker thread alive. (One thrown while the lock
// was held has poisoned it by then.)
template <typename Start>
void run_task(AppHandle& app, CommandCall& call, Start start) {
  try {
    DbState* state = app->lookup_managed_state<DbState>();
    if (state == nullptr)
      return reject_now(app, call,
                        "state not managed for field `state` on command `" + call.name + "`");
    start(*state);
  } catch (const std::exception& e) {
    reject_now(app, call, e.what());
  } catch (...) {
    reject_now(app, call, "command stopped abnormally");
  }
}

}  // namespace

void invoke_assign_to_designer(AppHandle app, CommandCall call) {
  run_task(app, call, [&](DbState& state) {
    auto order_id = decode_command_argument<Int>(call, "orderId");
    if (!order_id) return reject_now(app, call, order_id.error());
    auto designer_id = decode_command_argument<Int>(call, "designerId");
    if (!designer_id) return reject_now(app, call, designer_id.error());
    auto started = assign_to_designer(state, *order_id, *designer_id,
                                      reply_after_post(std::move(app), call.reply));
    if (!started) call.reply.reject_text(started.error());
  });
}

void invoke_update_order_status(AppHandle app, CommandCall call) {
  run_task(app, call, [&](DbState& state) {
    auto order_id = decode_command_argument<Int>(call, "orderId");
    if (!order_id) return reject_now(app, call, order_id.error());
    auto status = decode_command_argument<Text>(call, "status");
    if (!status) return reject_now(app, call, status.error());
    auto reason = decode_command_argument<OptText>(call, "reasonForRework");
    if (!reason) return reject_now(app, call, reason.error());
    auto printer_id = decode_command_argument<OptInt>(call, "printerId");
    if (!printer_id) return reject_now(app, call, printer_id.error());
    auto started = update_order_status(state, *order_id, std::move(*status), std::move(*reason),
                                       *printer_id, reply_after_post(std::move(app), call.reply));
    if (!started) call.reply.reject_text(started.error());
  });
}
