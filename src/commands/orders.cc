#include "commands/orders.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<int64_t> create_order(DbState&, int64_t, std::vector<CartItem>, std::optional<std::string>, std::optional<int64_t>, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>, std::optional<int64_t>) { return fail("create_order: not built yet"); }
CommandResult<int64_t> create_corporate_order(DbState&, int64_t, std::vector<CartItem>, std::optional<std::string>, std::optional<int64_t>, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>, std::optional<int64_t>) { return fail("create_corporate_order: not built yet"); }
CommandResult<int64_t> create_dealer_order(DbState&, int64_t, std::vector<DealerCartItem>, std::string, std::optional<std::string>, std::optional<int64_t>, std::optional<std::string>) { return fail("create_dealer_order: not built yet"); }
CommandResult<void> update_order(DbState&, int64_t, int64_t, std::vector<CartItem>, std::optional<std::string>, std::optional<int64_t>, std::optional<std::string>) { return fail("update_order: not built yet"); }
CommandResult<void> delete_order(DbState&, int64_t) { return fail("delete_order: not built yet"); }
CommandResult<OrderDetail> get_order_by_id(DbState&, int64_t) { return fail("get_order_by_id: not built yet"); }
CommandResult<std::vector<OrderSummary>> get_active_orders(DbState&) { return fail("get_active_orders: not built yet"); }
