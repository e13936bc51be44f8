#include "commands/users.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<User> login_user(DbState&, std::string, std::string) { return fail("login_user: not built yet"); }
CommandResult<std::vector<User>> get_users(DbState&) { return fail("get_users: not built yet"); }
CommandResult<int64_t> create_user(DbState&, std::string, std::string, std::string, int64_t, std::optional<std::string>) { return fail("create_user: not built yet"); }
CommandResult<void> update_user(DbState&, int64_t, std::string, std::optional<std::string>, std::string, int64_t, std::optional<std::string>) { return fail("update_user: not built yet"); }
CommandResult<void> update_user_salary(DbState&, int64_t, int64_t) { return fail("update_user_salary: not built yet"); }
CommandResult<void> delete_user(DbState&, int64_t) { return fail("delete_user: not built yet"); }
