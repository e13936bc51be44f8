// A small "{}" formatter for error and message texts (GCC 12 has no
// <format>). Each "{}" takes the next argument: text as it is, integers in
// decimal, bool as true/false. There are no other replacement fields.
#ifndef BROVAN_LIB_TEXT_FORMAT_H_
#define BROVAN_LIB_TEXT_FORMAT_H_

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace text {
namespace internal {

inline void append(std::string& out, std::string_view s) { out += s; }
inline void append(std::string& out, const char* s) { out += s; }
inline void append(std::string& out, const std::string& s) { out += s; }
inline void append(std::string& out, char c) { out += c; }
inline void append(std::string& out, bool b) { out += b ? "true" : "false"; }

template <typename T>
  requires std::is_integral_v<T>
void append(std::string& out, T v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

}  // namespace internal

template <typename... Args>
std::string format(std::string_view pattern, const Args&... args) {
  std::string out;
  out.reserve(pattern.size() + 16 * sizeof...(Args));
  auto next = [&](const auto& arg) {
    size_t at = pattern.find("{}");
    if (at == std::string_view::npos) return;
    out.append(pattern.substr(0, at));
    internal::append(out, arg);
    pattern.remove_prefix(at + 2);
  };
  (next(args), ...);
  out.append(pattern);
  return out;
}

}  // namespace text

#endif  // BROVAN_LIB_TEXT_FORMAT_H_
