#include "commands/reports.h"

// TEMPORARY: replaced by the real bodies.

CommandResult<FinancialReport> get_financial_report(DbState&) { return fail("get_financial_report: not built yet"); }
CommandResult<std::vector<PaymentSummary>> get_payments_summary(DbState&) { return fail("get_payments_summary: not built yet"); }
CommandResult<std::vector<ChartPoint>> get_financial_chart_data(DbState&) { return fail("get_financial_chart_data: not built yet"); }
CommandResult<DesignerStats> get_designer_stats(DbState&, int64_t) { return fail("get_designer_stats: not built yet"); }
