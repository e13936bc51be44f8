#include "records/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace json {

void append_string(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  out.append(s.data() + start, s.size() - start);
  out += '"';
}

void append_int(std::string& out, int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

void append_double(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The shortest round-trip digits and their decimal exponent, from the
  // scientific form d.ddde±x.
  char sci[32];
  auto [end, ec] = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  std::string_view text(sci, static_cast<size_t>(end - sci));
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int exp10 = std::atoi(std::string(text.substr(e + 1)).c_str());
  int length = static_cast<int>(digits.size());
  // Position of the decimal point relative to the first digit.
  int point = exp10 + 1;

  if (negative) out += '-';
  if (length <= point && point <= 16) {
    // 1234e7 -> 12340000000.0
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
    out += ".0";
  } else if (0 < point && point <= 16) {
    // 1234e-2 -> 12.34
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  } else if (-5 < point && point <= 0) {
    // 1234e-6 -> 0.001234
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else {
    // 1e30, 1.234e33, 1e-7
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    append_int(out, point - 1);
  }
}

std::string format_double(double v) {
  std::string out;
  append_double(out, v);
  return out;
}

}  // namespace json
