// The rules a database must keep whatever commands ran on it: SQLite's own
// integrity and foreign-key checks, and the money rules (paid amounts are
// the sums of the payments, debts the totals minus them, totals those of
// the items, debts rows in line with their orders, every amount an integer).
#ifndef BROVAN_BENCH_FUZZ_INVARIANTS_H_
#define BROVAN_BENCH_FUZZ_INVARIANTS_H_

#include <string>
#include <vector>

#include "db/connection.h"

// One line per broken rule (with the first offending rows); empty when all
// hold.
std::vector<std::string> check_database(db::Connection& conn);

#endif  // BROVAN_BENCH_FUZZ_INVARIANTS_H_
