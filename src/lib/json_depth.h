// A guard for JSON text from outside: the nesting depth of arrays and
// objects, counted without parsing, so a deeply nested text is refused
// before a recursive parser can run out of stack on it.
#ifndef BROVAN_LIB_JSON_DEPTH_H_
#define BROVAN_LIB_JSON_DEPTH_H_

#include <cstddef>
#include <string_view>

// Deeper than any command argument needs, far below what the parser's
// recursion can take.
inline constexpr size_t kMaxJsonDepth = 512;

// Whether `text` opens more than `limit` arrays or objects inside each
// other. Brackets inside strings do not count; the text need not be valid
// JSON (the parser judges that afterwards).
bool json_nesting_exceeds(std::string_view text, size_t limit = kMaxJsonDepth);

#endif  // BROVAN_LIB_JSON_DEPTH_H_
