// A thin wrapper over one SQLite connection. Its error texts are part of the
// command contract: callers pass them on to the user unchanged.
//
// A Connection is not thread-safe; the program serialises all use through
// DbState's lock. Statements are compiled afresh on every call.
#ifndef BROVAN_DB_CONNECTION_H_
#define BROVAN_DB_CONNECTION_H_

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "lib/command_result.h"

namespace db {

// A positional parameter value (?1, ?2, ...).
using Value = std::variant<std::nullptr_t, int64_t, double, std::string_view>;

template <typename T>
Value opt(const std::optional<T>& v) {
  if (!v) return nullptr;
  if constexpr (std::is_same_v<T, std::string>)
    return std::string_view(*v);
  else
    return *v;
}

// A column for Row::read that may fail without failing the row: an
// unreadable value reads as T's empty value (0, "", no value).
template <typename T>
struct Lenient {};

namespace detail {
template <typename F>
struct Field {
  using type = F;
  static constexpr bool lenient = false;
};
template <typename T>
struct Field<Lenient<T>> {
  using type = T;
  static constexpr bool lenient = true;
};
}  // namespace detail

// What Row::read<Fields...> gives: Lenient<T> reads as T.
template <typename... Fields>
using RowFields = std::tuple<typename detail::Field<Fields>::type...>;

// One row of a running query. Valid only inside the row callback.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  // Integer accepts INTEGER only; double accepts REAL and widened INTEGER;
  // text accepts TEXT only. Any other storage class gives
  // "Invalid column type {} at index: {}, name: {}". The optional forms also
  // accept NULL as absent.
  CommandResult<int64_t> get_int(int index) const;
  CommandResult<double> get_double(int index) const;
  CommandResult<std::string> get_text(int index) const;
  CommandResult<std::optional<int64_t>> get_opt_int(int index) const;
  CommandResult<std::optional<double>> get_opt_double(int index) const;
  CommandResult<std::optional<std::string>> get_opt_text(int index) const;

  // Columns 0, 1, ... as the types Fields (int64_t, double, std::string or
  // an std::optional of one, each read as its get_ above; or Lenient<T>),
  // all at once: the first unreadable column's error wins, and a column
  // after it is not read.
  //   auto f = row.read<int64_t, std::string, Lenient<std::optional<std::string>>>();
  //   if (!f) return fail(std::move(f.error()));
  //   auto& [id, name, notes] = *f;
  template <typename... Fields>
  CommandResult<RowFields<Fields...>> read() const {
    return read_columns<Fields...>(std::index_sequence_for<Fields...>{});
  }

  // Column `index` as T, by the get_ above for T's type.
  template <typename T>
  CommandResult<T> get(int index) const {
    if constexpr (std::is_same_v<T, int64_t>) return get_int(index);
    else if constexpr (std::is_same_v<T, double>) return get_double(index);
    else if constexpr (std::is_same_v<T, std::string>) return get_text(index);
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return get_opt_int(index);
    else if constexpr (std::is_same_v<T, std::optional<double>>) return get_opt_double(index);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return get_opt_text(index);
    else static_assert(sizeof(T) == 0, "a column reads as int64_t, double, std::string or an optional one");
  }

 private:
  template <typename... Fields, size_t... Index>
  CommandResult<RowFields<Fields...>> read_columns(std::index_sequence<Index...>) const {
    std::optional<std::string> error;
    // A braced list runs its elements in order, so columns are read left to right.
    RowFields<Fields...> fields{read_field<Fields>(static_cast<int>(Index), error)...};
    if (error) return fail(std::move(*error));
    return fields;
  }

  template <typename F>
  typename detail::Field<F>::type read_field(int index, std::optional<std::string>& error) const {
    using T = typename detail::Field<F>::type;
    if (error) return T{};
    auto v = get<T>(index);
    if (v) return std::move(*v);
    if (!detail::Field<F>::lenient) error = std::move(v.error());
    return T{};
  }


  std::string type_error(int index) const;
  sqlite3_stmt* stmt_;
};

// A compiled statement with its parameters bound. Move-only; finalised in
// the destructor.
class Statement {
 public:
  Statement(Statement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) {
    other.stmt_ = nullptr;
  }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Steps to the next row: true with a row, false at the end, or the error.
  CommandResult<bool> step();
  Row row() const { return Row(stmt_); }
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Connection;
  Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  sqlite3_stmt* stmt_;
  sqlite3* db_;
};

// Calls `on_row(const Row&)` for each row of `stmt`, for listings that leave
// unreadable rows out: a stepping failure ends the rows there, silently.
template <typename F>
void each_row(Statement& stmt, F&& on_row) {
  for (;;) {
    auto more = stmt.step();
    if (!more || !*more) return;
    on_row(stmt.row());
  }
}

class Connection {
 public:
  // Opens read-write, creating the file, URI names accepted, without SQLite's
  // own mutex; then extended result codes, a 5000 ms busy time-out, the
  // wrapping amount functions (db/wrapping_functions.h) and foreign-key
  // enforcement.
  static CommandResult<Connection> open(const std::filesystem::path& path);

  Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Compiles `sql` and binds `params`. A parameter count that differs from
  // the statement's gives "Wrong number of parameters passed to query. Got
  // {}, needed {}".
  CommandResult<Statement> prepare(std::string_view sql, std::initializer_list<Value> params = {});

  // Runs a statement that returns no rows; gives the changed-row count.
  CommandResult<int64_t> execute(std::string_view sql, std::initializer_list<Value> params = {});

  // Runs every statement of `sql` in turn, stopping at the first error.
  CommandResult<void> execute_batch(std::string_view sql);

  // Calls `on_row(const Row&)` for each row; it returns CommandResult<void>,
  // and an error from it stops the query with that error.
  template <typename F>
  CommandResult<void> query(std::string_view sql, std::initializer_list<Value> params, F&& on_row) {
    auto stmt = prepare(sql, params);
    if (!stmt) return fail(std::move(stmt.error()));
    for (;;) {
      auto more = stmt->step();
      if (!more) return fail(std::move(more.error()));
      if (!*more) return {};
      auto r = on_row(stmt->row());
      if (!r) return r;
    }
  }

  // Reads the first row only with `read(const Row&) -> CommandResult<T>`;
  // no row gives "Query returned no rows".
  template <typename T, typename F>
  CommandResult<T> query_row(std::string_view sql, std::initializer_list<Value> params, F&& read) {
    auto stmt = prepare(sql, params);
    if (!stmt) return fail(std::move(stmt.error()));
    auto more = stmt->step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return fail("Query returned no rows");
    return read(stmt->row());
  }

  // The first column of the first row as an integer (COUNT(*) and the like).
  CommandResult<int64_t> query_int(std::string_view sql, std::initializer_list<Value> params = {});

  int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
  int64_t changes() const { return sqlite3_changes64(db_); }
  bool in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  sqlite3* raw() const { return db_; }

  // The text of the connection's last error, in the wrapper's forms.
  std::string last_error(int code) const;

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A "BEGIN DEFERRED" ... "COMMIT" transaction. When it is destroyed without
// a successful commit and the connection still has a transaction open, it
// runs "ROLLBACK" and ignores that statement's error.
class Transaction {
 public:
  static CommandResult<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  CommandResult<void> commit();

 private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  Connection* conn_;
};

}  // namespace db

#endif  // BROVAN_DB_CONNECTION_H_
