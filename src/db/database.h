// Finding, opening and preparing the database file: the schema, the
// migrations, the debts backfill and the seed rows.
#ifndef BROVAN_DB_DATABASE_H_
#define BROVAN_DB_DATABASE_H_

#include <filesystem>

#include "db/connection.h"
#include "db/db_state.h"
#include "lib/app_handle.h"
#include "lib/command_result.h"

inline constexpr const char* kDatabaseFileName = "brovantelsima.sqlite";

// The database file for `app`: its application-data folder, or "." when the
// folder cannot be resolved, joined with the file name.
std::filesystem::path database_path(const App& app);

// Opens (creating) the file at `path` and prepares it. Only a failure to
// open or a failing schema batch is an error; everything after that is
// tolerant.
CommandResult<db::Connection> open_and_prepare(const std::filesystem::path& path);

// `database_path` then `open_and_prepare`: the start-up's one call. The
// data folder holds password hashes and customers' phone numbers, so it is
// kept to its owner: the folder 0700, the database and its journal 0600,
// also when an earlier start left them open to others.
CommandResult<db::Connection> init_database(const App& app);

// Whether the file at `path` is a sound SQLite database: opened read-only,
// "PRAGMA quick_check" must answer "ok". The error is SQLite's text or the
// check's first finding.
CommandResult<void> quick_check_file(const std::filesystem::path& path);

// Starts computing the stored form of the initial administrator password
// on a thread of its own, so that Argon2id (a tenth of a second and more)
// runs beside the window's start instead of inside the database's. The
// next init_database or open_and_prepare takes it; one that finds none
// started (or a later one: each start writes a new salt) hashes then.
// When the hash has not arrived by then and the account "admin" exists,
// its password's write is left to write_pending_admin_password.
void start_admin_password_hash();

// Writes the administrator's password that the preparation left for later
// on `state`'s connection, under its lock, on a thread of its own once the
// hash arrives. Call once `state` holds the prepared connection; `state`
// must outlive the write. Does nothing when nothing was left.
void write_pending_admin_password(DbState& state);

// Returns once no administrator password is waiting to be written: the
// users commands call it first, so that none sees the password or the
// account as they were before this start.
void await_admin_password();

// This platform's per-user application-data folder joined with
// `identifier`: $XDG_DATA_HOME, else $HOME/.local/share. Fails when
// neither is set.
CommandResult<std::filesystem::path> user_app_data_dir(const std::string& identifier);

#endif  // BROVAN_DB_DATABASE_H_
