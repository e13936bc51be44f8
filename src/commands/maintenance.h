// Backup of the database file, archiving of old orders and clearing of
// business data.
#ifndef BROVAN_COMMANDS_MAINTENANCE_H_
#define BROVAN_COMMANDS_MAINTENANCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

#include "lib/app_handle.h"

CommandResult<std::string> backup_database(const AppHandle& app, std::string target_folder);
CommandResult<int64_t> archive_old_orders(DbState& state, int64_t days_old);
CommandResult<void> clear_database_data(DbState& state);

#endif  // BROVAN_COMMANDS_MAINTENANCE_H_
