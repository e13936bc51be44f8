#include "commands/users.h"

#include <fmt/core.h>

#include "commands/audit_devices.h"
#include "db/database.h"
#include "db/password.h"
#include "records/record_reader.h"
#include "records/vocabulary.h"

namespace {

constexpr const char* kBadLogin = "Noto'g'ri login yoki parol";

// A `User` from the columns id, username, role, base_salary, telegram_id.
// The first three must be readable; a bad salary reads as 0 and a bad
// messenger id as null.
CommandResult<User> read_user(const db::Row& row) {
  return record::read_record<User>(row, record::lenient<User>({"base_salary", "telegram_id"}));
}

}  // namespace

CommandResult<User> login_user(DbState& state, std::string username, std::string password) {
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));

  // The row is read out and its statement finished before any upgrade.
  CommandResult<std::string> stored = fail(kBadLogin);
  CommandResult<User> user = fail(kBadLogin);
  {
    auto stmt = (*db)->prepare(
        "SELECT id, username, role, base_salary, telegram_id, password_hash FROM users "
        "WHERE username = ?1",
        {std::string_view(username)});
    if (!stmt) return fail(std::move(stmt.error()));
    auto more = stmt->step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return fail(kBadLogin);
    db::Row row = stmt->row();
    stored = row.get_text(5);
    user = read_user(row);
  }
  // A stored value that is not text verifies nothing.
  if (!stored || !verify_password(*stored, password)) return fail(kBadLogin);
  if (!user) return fail(std::move(user.error()));

  // A password kept as it was sent (an older database) has just matched by
  // exact equality; from now on it is kept only in the stored form.
  if (!is_stored_form(*stored)) {
    auto hashed = hash_password(password);
    if (!hashed) return fail(std::move(hashed.error()));
    auto r = (*db)->execute("UPDATE users SET password_hash = ?1 WHERE id = ?2",
                            {std::string_view(*hashed), user->id});
    if (!r) return fail(std::move(r.error()));
  }
  return std::move(*user);
}

CommandResult<std::vector<User>> get_users(DbState& state) {
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  std::vector<User> users;
  auto r = (*db)->query("SELECT id, username, role, base_salary, telegram_id FROM users", {},
                        [&](const db::Row& row) -> CommandResult<void> {
                          auto user = read_user(row);
                          if (!user) return fail(std::move(user.error()));
                          users.push_back(std::move(*user));
                          return {};
                        });
  if (!r) return fail(std::move(r.error()));
  return users;
}

CommandResult<int64_t> create_user(DbState& state, std::string username, std::string password,
                                   std::string role, int64_t base_salary,
                                   std::optional<std::string> telegram_id) {
  // The slow hash is computed before the lock is taken, so other commands
  // do not wait for it.
  auto stored = hash_password(password);
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  if (!stored) return fail(std::move(stored.error()));
  auto r = (*db)->execute(
      "INSERT INTO users (username, password_hash, role, base_salary, telegram_id) VALUES (?1, "
      "?2, ?3, ?4, ?5)",
      {std::string_view(username), std::string_view(*stored), std::string_view(role), base_salary,
       db::opt(telegram_id)});
  if (!r) return fail(std::move(r.error()));
  int64_t id = (*db)->last_insert_rowid();
  add_audit_row(db->conn(), AuditAction::kNewUser,
                fmt::format("Xodim qo'shildi: {} (ID: {})", username, id));
  return id;
}

CommandResult<void> update_user(DbState& state, int64_t id, std::string username,
                                std::optional<std::string> password, std::string role,
                                int64_t base_salary, std::optional<std::string> telegram_id) {
  // An empty or absent password keeps the old one; a new one is hashed
  // before the lock is taken.
  bool keep_password = !password || password->empty();
  CommandResult<std::string> stored =
      keep_password ? CommandResult<std::string>(std::string()) : hash_password(*password);
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  CommandResult<int64_t> r;
  if (keep_password) {
    r = (*db)->execute(
        "UPDATE users SET username = ?1, role = ?2, base_salary = ?3, telegram_id = ?4 WHERE id "
        "= ?5",
        {std::string_view(username), std::string_view(role), base_salary, db::opt(telegram_id),
         id});
  } else {
    if (!stored) return fail(std::move(stored.error()));
    r = (*db)->execute(
        "UPDATE users SET username = ?1, password_hash = ?2, role = ?3, base_salary = ?4, "
        "telegram_id = ?5 WHERE id = ?6",
        {std::string_view(username), std::string_view(*stored), std::string_view(role), base_salary,
         db::opt(telegram_id), id});
  }
  if (!r) return fail(std::move(r.error()));
  add_audit_row(db->conn(), AuditAction::kUserUpdated,
                fmt::format("Xodim ma'lumotlari yangilandi: {} (ID: {})", username, id));
  return {};
}

CommandResult<void> update_user_salary(DbState& state, int64_t id, int64_t base_salary) {
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  auto r = (*db)->execute("UPDATE users SET base_salary = ?1 WHERE id = ?2", {base_salary, id});
  if (!r) return fail(std::move(r.error()));
  add_audit_row(db->conn(), AuditAction::kSalaryUpdated,
                fmt::format("Xodim (ID: {}) oylik maoshi yangilandi: {}", id, base_salary));
  return {};
}

CommandResult<void> delete_user(DbState& state, int64_t id) {
  await_admin_password();
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  // A count that cannot be read does not block the delete; the foreign key
  // still protects a user with salary payments.
  auto payments =
      (*db)->query_int("SELECT COUNT(*) FROM employee_payments WHERE user_id = ?1", {id});
  if (payments && *payments > 0)
    return fail("Bu xodimni o'chirib bo'lmaydi, chunki unda to'lovlar tarixi mavjud!");
  auto r = (*db)->execute("DELETE FROM users WHERE id = ?1", {id});
  if (!r) return fail(std::move(r.error()));
  add_audit_row(db->conn(), AuditAction::kUserDeleted,
                fmt::format("Xodim o'chirildi (ID: {})", id));
  return {};
}
