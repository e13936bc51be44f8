// The cash book (income and expense entries) and salary payments.
#ifndef BROVAN_COMMANDS_CASH_BOOK_H_
#define BROVAN_COMMANDS_CASH_BOOK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<std::vector<Expense>> get_expenses(DbState& state, std::optional<int64_t> user_id,
                                                 std::optional<std::string> role);
CommandResult<int64_t> create_expense(DbState& state, int64_t amount, std::string reason,
                                      std::string type, std::optional<int64_t> user_id);
CommandResult<void> delete_expense(DbState& state, int64_t id);
CommandResult<int64_t> add_employee_payment(DbState& state, int64_t user_id, int64_t amount,
                                            std::string payment_type,
                                            std::optional<std::string> description);
CommandResult<std::vector<EmployeePayment>> get_employee_payments(DbState& state,
                                                                  int64_t user_id);

#endif  // BROVAN_COMMANDS_CASH_BOOK_H_
