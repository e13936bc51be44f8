#include "commands/audit_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

std::string audit_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";

  // The shortest round-trip digits and their decimal exponent, from the
  // scientific form d.ddde±x, laid out again as a plain decimal.
  char sci[32];
  auto [end, ec] = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  std::string_view text(sci, static_cast<size_t>(end - sci));
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  int point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  int length = static_cast<int>(digits.size());

  if (point <= 0) {
    // 25e-4 -> 0.0025
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= length) {
    // 3e0 -> 3, 12e3 -> 12000
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
  } else {
    // 25e-1 -> 2.5
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}
