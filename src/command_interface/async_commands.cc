#include "command_interface/async_commands.h"

#include <exception>
#include <string>
#include <tuple>
#include <utility>

#include "command_interface/args.h"
#include "commands/workflow.h"
#include "lib/db_state.h"

namespace {

using namespace args;

// The continuation of a body: wherever the body ends (on this worker, or on
// the HTTP client's I/O thread after its post), the reply is given from a
// fresh task on the runtime.
WorkflowDone reply_later(AppHandle app, ReplyChannel reply) {
  return [app = std::move(app), reply = std::move(reply)](CommandResult<void> result) mutable {
    ReplyChannel channel = std::move(reply);
    app->spawn_command_future([channel, result = std::move(result)]() mutable {
      if (result)
        channel.resolve("null");
      else
        channel.reject_text(result.error());
    });
  };
}

// Runs `start(state)` with everything an escaping exception needs: the call
// still gets its one answer and the worker thread lives on. (An exception
// thrown while the lock is held has poisoned it by then.)
template <typename Start>
void run_task(const AppHandle& app, CommandCall& call, Start start) {
  try {
    DbState* state = app->lookup_managed_state<DbState>();
    if (state == nullptr) {
      call.reply.reject_text("state not managed for field `state` on command `" + call.name + "`");
      return;
    }
    start(*state);
  } catch (const std::exception& e) {
    call.reply.reject_text(e.what());
  } catch (...) {
    call.reply.reject_text("command stopped abnormally");
  }
}

}  // namespace

void invoke_assign_to_designer(AppHandle app, CommandCall call) {
  run_task(app, call, [&](DbState& state) {
    auto order_id = decode_command_argument<Int>(call, "orderId");
    if (!order_id) return call.reply.reject_text(order_id.error());
    auto designer_id = decode_command_argument<Int>(call, "designerId");
    if (!designer_id) return call.reply.reject_text(designer_id.error());
    assign_to_designer(state, *order_id, *designer_id, reply_later(app, call.reply));
  });
}

void invoke_update_order_status(AppHandle app, CommandCall call) {
  run_task(app, call, [&](DbState& state) {
    auto order_id = decode_command_argument<Int>(call, "orderId");
    if (!order_id) return call.reply.reject_text(order_id.error());
    auto status = decode_command_argument<Text>(call, "status");
    if (!status) return call.reply.reject_text(status.error());
    auto reason = decode_command_argument<OptText>(call, "reasonForRework");
    if (!reason) return call.reply.reject_text(reason.error());
    auto printer_id = decode_command_argument<OptInt>(call, "printerId");
    if (!printer_id) return call.reply.reject_text(printer_id.error());
    update_order_status(state, *order_id, std::move(*status), std::move(*reason), *printer_id,
                        reply_later(app, call.reply));
  });
}
