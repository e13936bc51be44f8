#include "command_interface/async_commands.h"

// TEMPORARY: replaced by the real tasks.
void invoke_assign_to_designer(AppHandle, CommandCall call) {
  call.reply.reject_text("assign_to_designer: not built yet");
}
void invoke_update_order_status(AppHandle, CommandCall call) {
  call.reply.reject_text("update_order_status: not built yet");
}
