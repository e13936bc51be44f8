// SQL functions that compute amounts by the wrapping rule of lib/wrapping.h,
// registered on every connection the wrapper opens:
//
//   wrapping_sum(x)     aggregate, as SUM(x) but wrapping instead of failing
//                       with "integer overflow"
//   wrapping_add(a, b)  a + b, wrapping instead of turning into a REAL
//   wrapping_sub(a, b)  a - b, likewise
//
// They differ from SQLite's own only where SQLite's overflow, so an amount
// column never receives a REAL from an integer computation. Other values
// are taken as SQLite's own arithmetic takes them: a REAL (or a text that
// reads as a fraction) gives SQLite's floating-point result, and NULL stays
// NULL, as with SUM and the operators.
#ifndef BROVAN_DB_WRAPPING_FUNCTIONS_H_
#define BROVAN_DB_WRAPPING_FUNCTIONS_H_

#include <sqlite3.h>

namespace db {

// SQLITE_OK, or the error code of the first registration that failed.
int register_wrapping_functions(sqlite3* db);

}  // namespace db

#endif  // BROVAN_DB_WRAPPING_FUNCTIONS_H_
