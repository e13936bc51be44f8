// Financial report, payment summary, daily chart data and designer statistics.
#ifndef BROVAN_COMMANDS_REPORTS_H_
#define BROVAN_COMMANDS_REPORTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "lib/command_result.h"
#include "db/db_state.h"

CommandResult<FinancialReport> get_financial_report(DbState& state);
CommandResult<std::vector<PaymentSummary>> get_payments_summary(DbState& state);
CommandResult<std::vector<ChartPoint>> get_financial_chart_data(DbState& state);
CommandResult<DesignerStats> get_designer_stats(DbState& state, int64_t designer_id);

#endif  // BROVAN_COMMANDS_REPORTS_H_
