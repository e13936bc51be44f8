// Customers and the guard on deleting them. Each body takes the DbState lock
// for its whole database work.
#ifndef BROVAN_COMMANDS_CUSTOMERS_H_
#define BROVAN_COMMANDS_CUSTOMERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<std::vector<Customer>> get_customers(DbState& state);
CommandResult<int64_t> create_customer(DbState& state, std::string name, std::string phone,
                                       std::optional<std::string> address,
                                       std::optional<std::string> notes);
CommandResult<void> update_customer(DbState& state, int64_t id, std::string name,
                                    std::string phone, std::optional<std::string> address,
                                    std::optional<std::string> notes);
CommandResult<void> delete_customer(DbState& state, int64_t id);

#endif  // BROVAN_COMMANDS_CUSTOMERS_H_
