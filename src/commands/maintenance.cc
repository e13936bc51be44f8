#include "commands/maintenance.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<std::string> backup_database(const AppHandle&, std::string) { return fail("backup_database: not built yet"); }
CommandResult<int64_t> archive_old_orders(DbState&, int64_t) { return fail("archive_old_orders: not built yet"); }
CommandResult<void> clear_database_data(DbState&) { return fail("clear_database_data: not built yet"); }
