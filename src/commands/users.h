// Staff accounts and sign-in. No reply, log line or audit row ever carries a
// password or its stored form.
#ifndef BROVAN_COMMANDS_USERS_H_
#define BROVAN_COMMANDS_USERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<User> login_user(DbState& state, std::string username, std::string password);
CommandResult<std::vector<User>> get_users(DbState& state);
CommandResult<int64_t> create_user(DbState& state, std::string username, std::string password,
                                   std::string role, int64_t base_salary,
                                   std::optional<std::string> telegram_id);
CommandResult<void> update_user(DbState& state, int64_t id, std::string username,
                                std::optional<std::string> password, std::string role,
                                int64_t base_salary, std::optional<std::string> telegram_id);
CommandResult<void> update_user_salary(DbState& state, int64_t id, int64_t base_salary);
CommandResult<void> delete_user(DbState& state, int64_t id);

#endif  // BROVAN_COMMANDS_USERS_H_
