// The production workflow: sending an order to a designer and changing its
// status, with the status history, stock consumption by bill of materials,
// the local sync queue and the post to the order sync service.
//
// Both bodies do all their database work in one go under the DbState lock,
// release it, and only then post; they never wait on the network while
// holding the lock or the calling thread.
#ifndef BROVAN_COMMANDS_WORKFLOW_H_
#define BROVAN_COMMANDS_WORKFLOW_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/order_sync.h"
#include "db/connection.h"
#include "lib/command_result.h"
#include "db/db_state.h"

// Called once, on the HTTP client's I/O thread, when a body's post has
// ended. The body has succeeded by then: its work was committed before the
// post began, and no outcome of the post is a failure of the command.
using PostEnded = std::function<void()>;

// Both bodies return once their post has started, or with the error that
// ended them before it; in that case `post_ended` is never called and is
// destroyed before the return.

// Sets the order's status to "Dizaynerga yuborildi" and its designer, adds
// a history row, then posts the assignment form. Failed posts are reported
// on standard error only.
CommandResult<void> assign_to_designer(DbState& state, int64_t order_id, int64_t designer_id,
                                       PostEnded post_ended);

// Stores the status (and printer when given), adds a history row, consumes
// stock for "Ishlab chiqarishda", queues the status form and an audit row,
// then posts the same message. The post's outcome is ignored.
CommandResult<void> update_order_status(DbState& state, int64_t order_id, std::string status,
                                        std::optional<std::string> reason_for_rework,
                                        std::optional<int64_t> printer_id, PostEnded post_ended);

// One "chiqim" ledger row per order item and bill-of-materials line, of the
// line's quantity times the item's quantity. Runs inside the caller's
// transaction; unreadable rows are passed over.
CommandResult<void> consume_order_materials(db::Connection& conn, int64_t order_id);

// "Buyurtma #{} statusi o'zgardi: {}"
std::string format_status_change_details(int64_t order_id, const std::string& status);

CommandResult<DesignerAssignmentNotice> query_designer_assignment_notice(db::Connection& conn,
                                                                         int64_t order_id);
CommandResult<StatusChangeNotice> query_status_change_notice(db::Connection& conn,
                                                             int64_t order_id);

#endif  // BROVAN_COMMANDS_WORKFLOW_H_
