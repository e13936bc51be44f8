// Backup of the database file, archiving of old orders and clearing of
// business data.
#ifndef BROVAN_COMMANDS_MAINTENANCE_H_
#define BROVAN_COMMANDS_MAINTENANCE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_state.h"
#include "lib/app_handle.h"
#include "lib/command_result.h"
#include "records/records.h"

// Copies the database into `target_folder` (created when missing) as
// kadoreq_backup_<local stamp>.sqlite with backup_in_steps, so commands run
// between its steps. The copy takes its name only once SQLite's quick check
// finds it sound, so a failure leaves no file. Gives the path.
CommandResult<std::string> backup_database(const AppHandle& app, std::string target_folder);

// Pages per step of a backup: a step holds the lock for a millisecond or so.
inline constexpr int kBackupPagesPerStep = 256;

// Copies the state's database into a new SQLite file at `destination`
// (empty or missing) with SQLite's online backup, `pages_per_step` pages
// per step under the state's lock, released between steps; a write between
// steps is in the copy too. `between_steps` runs between two steps, the
// lock released.
CommandResult<void> backup_in_steps(DbState& state, const std::filesystem::path& destination,
                                    int pages_per_step = kBackupPagesPerStep,
                                    const std::function<void()>& between_steps = {});

// Marks archived the finished orders created at least `days_old` days ago,
// in one UPDATE; gives how many. A negative count archives nothing.
CommandResult<int64_t> archive_old_orders(DbState& state, int64_t days_old);

// Empties the business tables and restarts their ids in one transaction,
// foreign keys off while it runs: a kill at any moment leaves all of them
// cleared or none. A table refused by a constraint stays as it was while
// the rest are cleared. Users, services, materials and devices stay.
CommandResult<void> clear_database_data(DbState& state);

// At start, before any backup can run: removes the copies in progress that
// an earlier run left in the data folder's "backups" (a kill, a power cut),
// and keeps the folder (0700) and its backups (0600) to their owner, also
// when an earlier start left them open to others.
void tidy_backups_folder(const App& app);

// Whether `name` is that of a backup copy in progress.
bool is_backup_part_name(std::string_view name);

#endif  // BROVAN_COMMANDS_MAINTENANCE_H_
