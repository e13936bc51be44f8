// Reading a record from a statement's row by its Form (records.h): columns
// 0, 1, ... fill the fields in order, a list field taking no column.
#ifndef BROVAN_RECORDS_RECORD_READER_H_
#define BROVAN_RECORDS_RECORD_READER_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "lib/command_result.h"
#include "records/records.h"

namespace record {

// The fields of R, by key, that may fail without failing the row (as
// db::Lenient). A key R does not have does not compile.
template <Described R>
consteval uint64_t lenient(std::initializer_list<std::string_view> keys) {
  uint64_t mask = 0;
  for (std::string_view key : keys) {
    uint64_t bit = 0, at = 1;
    for_each_field<R>([&](const auto& f) {
      if (f.key() == key) bit = at;
      at <<= 1;
    });
    if (bit == 0) throw "no such key in the record";
    mask |= bit;
  }
  return mask;
}

template <typename M>
inline constexpr bool kIsList = false;
template <typename T>
inline constexpr bool kIsList<std::vector<T>> = true;

// The column read_record reads field `key` of R from, for a reader that
// looks at that column again. A key R does not have does not compile.
template <Described R>
consteval int column(std::string_view key) {
  int at = -1, next = 0;
  for_each_field<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    if (kIsList<M>) return;
    if (f.key() == key) at = next;
    ++next;
  });
  if (at < 0) throw "no such key in the record";
  return at;
}

// Each column as Row::read reads its field's type: the first unreadable
// column that is not lenient fails the row with its error, and no column
// after it is read; a lenient one reads as its type's empty value. List
// fields stay empty.
template <Described R>
CommandResult<R> read_record(const db::Row& row, uint64_t lenient_fields = 0) {
  R r{};
  std::optional<std::string> error;
  int column = 0;
  uint64_t bit = 1;
  for_each_field<R>([&](const auto& f) {
    using M = typename std::remove_cvref_t<decltype(f)>::Member;
    uint64_t this_bit = bit;
    bit <<= 1;
    if constexpr (!kIsList<M>) {
      int index = column++;
      if (error) return;
      auto v = row.get<M>(index);
      if (v)
        r.*f.member = std::move(*v);
      else if ((lenient_fields & this_bit) == 0)
        error = std::move(v.error());
    }
  });
  if (error) return fail(std::move(*error));
  return r;
}

}  // namespace record

#endif  // BROVAN_RECORDS_RECORD_READER_H_
