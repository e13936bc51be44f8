// Writing JSON values straight into a text buffer: strings with the
// system's escaping and the one double form shared by records, the order
// sync message and audit details.
#ifndef BROVAN_RECORDS_JSON_WRITER_H_
#define BROVAN_RECORDS_JSON_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// `s` between double quotes: '"' and '\\' escaped, \b \f \n \r \t by their
// letters, other control characters below 0x20 as \u00XX; nothing else.
void append_string(std::string& out, std::string_view s);

void append_int(std::string& out, int64_t v);

// The shortest text that reads back as `v`, always with a fraction or an
// exponent (2.0, 2.5, 1e16, 1e-7); NaN and infinities as null.
void append_double(std::string& out, double v);

// The same form as a value of its own.
std::string format_double(double v);

inline void append_opt_string(std::string& out, const std::optional<std::string>& s) {
  if (s)
    append_string(out, *s);
  else
    out += "null";
}

inline void append_opt_int(std::string& out, const std::optional<int64_t>& v) {
  if (v)
    append_int(out, *v);
  else
    out += "null";
}

}  // namespace json

#endif  // BROVAN_RECORDS_JSON_WRITER_H_
