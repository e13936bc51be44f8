// Converting one JSON value to a parameter or field type, with the reason
// texts the caller sees ("invalid type: ..., expected ...").
#ifndef BROVAN_RECORDS_JSON_VALUES_H_
#define BROVAN_RECORDS_JSON_VALUES_H_

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/command_result.h"

namespace json {

// The expected-words of the three scalar kinds.
inline constexpr const char* kIntegerWord = "i64";
inline constexpr const char* kRealWord = "f64";
inline constexpr const char* kNameWord = "a string";
inline constexpr const char* kStringWord = "a string";
inline constexpr const char* kSequenceWord = "a sequence";

// How a refused value is named in a reason: null, boolean `true`,
// integer `3`, floating point `1.5`, string "x", sequence, map.
std::string describe(const nlohmann::json& v);

std::string invalid_type(const nlohmann::json& v, const char* expected);

// A JSON integer within the signed 64-bit range.
CommandResult<int64_t> to_int(const nlohmann::json& v);
// Any JSON number; an integer is converted to the nearest double.
CommandResult<double> to_real(const nlohmann::json& v);
// A JSON string.
CommandResult<std::string> to_text(const nlohmann::json& v, const char* expected = kStringWord);
// Null as absent, else as to_text / to_int.
CommandResult<std::optional<std::string>> to_opt_text(const nlohmann::json& v);
CommandResult<std::optional<int64_t>> to_opt_int(const nlohmann::json& v);

}  // namespace json

#endif  // BROVAN_RECORDS_JSON_VALUES_H_
