#include "db/wrapping_functions.h"

#include <cstdint>

#include "lib/wrapping.h"

namespace db {
namespace {

struct SumState {
  bool any = false;      // a non-NULL value was seen
  bool inexact = false;  // a value that is not an integer was seen
  int64_t exact = 0;     // the wrapping sum of the integers
  double approx = 0;     // the floating-point sum of every value
};

void sum_step(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
  if (s == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  int type = sqlite3_value_numeric_type(argv[0]);
  if (type == SQLITE_NULL) return;
  s->any = true;
  if (type == SQLITE_INTEGER) {
    int64_t v = sqlite3_value_int64(argv[0]);
    s->exact = wrapping_add(s->exact, v);
    s->approx += static_cast<double>(v);
  } else {
    s->inexact = true;
    s->approx += sqlite3_value_double(argv[0]);
  }
}

void sum_final(sqlite3_context* ctx) {
  // Zero bytes: no state is made when no row was stepped.
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || !s->any)
    sqlite3_result_null(ctx);
  else if (s->inexact)
    sqlite3_result_double(ctx, s->approx);
  else
    sqlite3_result_int64(ctx, s->exact);
}

// An operand as SQLite's arithmetic reads it: a text or blob by its numeric
// prefix ("12abc" is 12, "1.5x" is 1.5, "abc" is 0).
struct Operand {
  int type;  // SQLITE_NULL, SQLITE_INTEGER or SQLITE_FLOAT
  int64_t i;
  double d;
};

Operand operand(sqlite3_value* v) {
  int type = sqlite3_value_numeric_type(v);
  if (type == SQLITE_NULL) return {SQLITE_NULL, 0, 0};
  if (type == SQLITE_INTEGER) return {SQLITE_INTEGER, sqlite3_value_int64(v), 0};
  double d = sqlite3_value_double(v);
  if (type == SQLITE_FLOAT) return {SQLITE_FLOAT, 0, d};
  int64_t i = sqlite3_value_int64(v);
  if (static_cast<double>(i) == d) return {SQLITE_INTEGER, i, 0};
  return {SQLITE_FLOAT, 0, d};
}

double as_double(const Operand& o) {
  return o.type == SQLITE_INTEGER ? static_cast<double>(o.i) : o.d;
}

template <int64_t (*Wrap)(int64_t, int64_t), double (*Float)(double, double)>
void binary(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Operand a = operand(argv[0]);
  Operand b = operand(argv[1]);
  if (a.type == SQLITE_NULL || b.type == SQLITE_NULL)
    sqlite3_result_null(ctx);
  else if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
    sqlite3_result_int64(ctx, Wrap(a.i, b.i));
  else
    sqlite3_result_double(ctx, Float(as_double(a), as_double(b)));
}

double float_add(double a, double b) { return a + b; }
double float_sub(double a, double b) { return a - b; }

}  // namespace

int register_wrapping_functions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  int rc = sqlite3_create_function_v2(db, "wrapping_sum", 1, flags, nullptr, nullptr, sum_step,
                                      sum_final, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_create_function_v2(db, "wrapping_add", 2, flags, nullptr,
                                  binary<wrapping_add, float_add>, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_create_function_v2(db, "wrapping_sub", 2, flags, nullptr,
                                    binary<wrapping_sub, float_sub>, nullptr, nullptr, nullptr);
}

}  // namespace db
