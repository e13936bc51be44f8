#include "commands/payments.h"

#include <fmt/core.h>

#include "commands/audit_devices.h"
#include "records/record_reader.h"
#include "records/vocabulary.h"

namespace {

// The payment row, the recomputed amounts, the status move and the debts
// rows, all in one transaction: a payment is recorded whole or not at all.
// The sums wrap around like every amount, so a debt never turns into a REAL
// and a payment never fails on "integer overflow".
CommandResult<void> record_payment(db::Connection& conn, int64_t order_id, int64_t amount,
                                   std::string_view payment_type, std::string_view status_sql) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return fail(std::move(tx.error()));
  auto r = conn.execute("INSERT INTO payments (order_id, amount, payment_type) VALUES (?1, ?2, ?3)",
                        {order_id, amount, payment_type});
  if (!r) return fail(std::move(r.error()));
  r = conn.execute(
      "UPDATE orders SET\n"
      "paid_amount = (SELECT COALESCE(wrapping_sum(amount), 0) FROM payments WHERE order_id = "
      "?1),\n"
      "debt_amount = wrapping_sub(total_amount, (SELECT COALESCE(wrapping_sum(amount), 0) FROM "
      "payments WHERE order_id = ?1))\n"
      "WHERE id = ?1",
      {order_id});
  if (!r) return fail(std::move(r.error()));
  r = conn.execute(status_sql, {order_id});
  if (!r) return fail(std::move(r.error()));
  if (auto synced = resync_debt_rows(conn, order_id); !synced) return synced;
  return tx->commit();
}

}  // namespace

CommandResult<void> resync_debt_rows(db::Connection& conn, int64_t order_id) {
  auto r = conn.execute(
      "UPDATE debts SET amount = (SELECT debt_amount FROM orders WHERE id = ?1),\n"
      "status = CASE WHEN (SELECT debt_amount FROM orders WHERE id = ?1) <= 0 THEN 'yopilgan' "
      "ELSE 'faol' END\n"
      "WHERE order_id = ?1",
      {order_id});
  if (!r) return fail(std::move(r.error()));
  return {};
}

CommandResult<void> add_payment(DbState& state, int64_t order_id, int64_t amount,
                                std::string payment_type) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  auto r = record_payment(
      db->conn(), order_id, amount, payment_type,
      "UPDATE orders SET status = 'Yangi' WHERE id = ?1 AND status = 'To''lov kutilmoqda'");
  if (!r) return r;
  add_audit_row(db->conn(), AuditAction::kPaymentMade,
                fmt::format("Buyurtma #{} uchun to'lov qabul qilindi. Summa: {}, Tur: {}", order_id,
                            amount, payment_type));
  return {};
}

CommandResult<void> process_corporate_payment(DbState& state, int64_t order_id, int64_t amount,
                                              std::string payment_type) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  // An approved bank transfer releases the order whatever its status.
  auto r = record_payment(db->conn(), order_id, amount, payment_type,
                          "UPDATE orders SET status = 'Yangi' WHERE id = ?1");
  if (!r) return r;
  add_audit_row(db->conn(), AuditAction::kCorporatePaymentReceived,
                fmt::format("Buyurtma #{} yuridik to'lovi qabul qilindi. Summa: {}, Tur: {}",
                            order_id, amount, payment_type));
  return {};
}

CommandResult<std::vector<Debt>> get_debts(DbState& state) {
  auto db = state.lock();
  if (!db) return fail(std::move(db.error()));
  auto stmt = (*db)->prepare(
      "SELECT d.id, d.order_id, c.name, c.phone, d.amount, d.deadline, d.created_at, d.status, "
      "d.notes\n"
      "FROM debts d\n"
      "JOIN customers c ON d.customer_id = c.id\n"
      "ORDER BY d.created_at DESC");
  if (!stmt) return fail(std::move(stmt.error()));
  std::vector<Debt> debts;
  // Rows without a readable id, order or amount are left out; the other
  // fields fall back to their defaults. A stepping failure ends the list.
  db::each_row(*stmt, [&](const db::Row& row) {
    constexpr uint64_t kLenient = record::lenient<Debt>(
        {"customer_name", "customer_phone", "deadline", "created_at", "status", "notes"});
    auto debt = record::read_record<Debt>(row, kLenient);
    if (!debt) return;
    // A missing or unreadable status counts as open.
    auto status = row.get<std::optional<std::string>>(record::column<Debt>("status"));
    if (!status || !*status) debt->status = DebtStatus::kOpen;
    debts.push_back(std::move(*debt));
  });
  return debts;
}
