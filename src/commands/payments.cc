#include "commands/payments.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<void> add_payment(DbState&, int64_t, int64_t, std::string) { return fail("add_payment: not built yet"); }
CommandResult<void> process_corporate_payment(DbState&, int64_t, int64_t, std::string) { return fail("process_corporate_payment: not built yet"); }
CommandResult<std::vector<Debt>> get_debts(DbState&) { return fail("get_debts: not built yet"); }
