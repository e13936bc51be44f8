#include "lib/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonDepth, CountsArraysAndObjectsOutsideStrings) {
  struct Case {
    std::string text;
    size_t limit;
    bool exceeds;
  };
  const Case cases[] = {
      {"{}", 1, false},
      {"[{}]", 1, true},
      {nested(512), 512, false},
      {nested(513), 512, true},
      {nested(100000), 512, true},
      // Siblings do not add up; only nesting does.
      {"[[],[],[],[]]", 2, false},
      // Brackets inside strings, escaped quotes included, are text.
      {R"({"a":"[[[[[[","b":"\"[[[["})", 1, false},
      {R"(["\\",[[]]])", 2, true},
      // Not JSON at all: judged by brackets only, the parser decides the rest.
      {"]]]][[", 2, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(json_nesting_exceeds(c.text, c.limit), c.exceeds);
  }
}

}  // namespace
