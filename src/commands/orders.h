// Order creation, editing, deletion, the order detail and the active list.
#ifndef BROVAN_COMMANDS_ORDERS_H_
#define BROVAN_COMMANDS_ORDERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/items.h"
#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<int64_t> create_order(
    DbState& state, int64_t customer_id, std::vector<CartItem> items,
    std::optional<std::string> deadline, std::optional<int64_t> designer_id,
    std::optional<std::string> task_description, std::optional<std::string> payment_type,
    std::optional<std::string> debt_deadline, std::optional<int64_t> initial_payment);
CommandResult<int64_t> create_corporate_order(
    DbState& state, int64_t customer_id, std::vector<CartItem> items,
    std::optional<std::string> deadline, std::optional<int64_t> designer_id,
    std::optional<std::string> task_description, std::optional<std::string> payment_type,
    std::optional<std::string> debt_deadline, std::optional<int64_t> initial_payment);
CommandResult<int64_t> create_dealer_order(DbState& state, int64_t customer_id,
                                           std::vector<DealerCartItem> items, std::string currency,
                                           std::optional<std::string> deadline,
                                           std::optional<int64_t> designer_id,
                                           std::optional<std::string> task_description);
CommandResult<void> update_order(DbState& state, int64_t order_id, int64_t customer_id,
                                 std::vector<CartItem> items, std::optional<std::string> deadline,
                                 std::optional<int64_t> designer_id,
                                 std::optional<std::string> task_description);
CommandResult<void> delete_order(DbState& state, int64_t id);
CommandResult<OrderDetail> get_order_by_id(DbState& state, int64_t order_id);
CommandResult<std::vector<OrderSummary>> get_active_orders(DbState& state);

// The sum over the items of the quantity truncated toward zero (NaN as 0,
// saturating at the 64-bit limits) times the price, in 64-bit arithmetic
// that wraps around on overflow. Stored items keep their exact quantity.
int64_t order_total(const std::vector<CartItem>& items);
int64_t order_total(const std::vector<DealerCartItem>& items);

#endif  // BROVAN_COMMANDS_ORDERS_H_
