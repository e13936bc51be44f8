#include "commands/cash_book.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<std::vector<Expense>> get_expenses(DbState&, std::optional<int64_t>, std::optional<std::string>) { return fail("get_expenses: not built yet"); }
CommandResult<int64_t> create_expense(DbState&, int64_t, std::string, std::string, std::optional<int64_t>) { return fail("create_expense: not built yet"); }
CommandResult<void> delete_expense(DbState&, int64_t) { return fail("delete_expense: not built yet"); }
CommandResult<int64_t> add_employee_payment(DbState&, int64_t, int64_t, std::string, std::optional<std::string>) { return fail("add_employee_payment: not built yet"); }
CommandResult<std::vector<EmployeePayment>> get_employee_payments(DbState&, int64_t) { return fail("get_employee_payments: not built yet"); }
