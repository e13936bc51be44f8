#include "commands/customers.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<std::vector<Customer>> get_customers(DbState&) { return fail("get_customers: not built yet"); }
CommandResult<int64_t> create_customer(DbState&, std::string, std::string, std::optional<std::string>, std::optional<std::string>) { return fail("create_customer: not built yet"); }
CommandResult<void> update_customer(DbState&, int64_t, std::string, std::string, std::optional<std::string>, std::optional<std::string>) { return fail("update_customer: not built yet"); }
CommandResult<void> delete_customer(DbState&, int64_t) { return fail("delete_customer: not built yet"); }
