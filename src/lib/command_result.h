// The result of every command body and database operation: a value, or the
// error text that the caller sees. Nothing in the command layer throws.
#ifndef BROVAN_LIB_COMMAND_RESULT_H_
#define BROVAN_LIB_COMMAND_RESULT_H_

#include <expected>
#include <string>

template <typename T>
using CommandResult = std::expected<T, std::string>;

// Shorthand for returning an error text.
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

#endif  // BROVAN_LIB_COMMAND_RESULT_H_
