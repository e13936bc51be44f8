#include "lib/http_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpStatus, NamesTheRegisteredCodes) {
  struct Case {
    long status;
    std::string phrase;
  };
  const Case cases[] = {
      {100, "Continue"},
      {200, "OK"},
      {203, "Non Authoritative Information"},  // no hyphen, as it has always read
      {204, "No Content"},
      {404, "Not Found"},
      {413, "Payload Too Large"},
      {418, "I'm a teapot"},
      {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"},
      {511, "Network Authentication Required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const char* phrase = http_reason_phrase(c.status);
    ASSERT_NE(phrase, nullptr);
    EXPECT_EQ(phrase, c.phrase);
  }
}

TEST(HttpStatus, HasNoPhraseForAnUnregisteredCode) {
  // Gaps inside the ranges, the ends outside them, and a code past int.
  for (long status : {0L, 99L, 103L, 306L, 419L, 509L, 599L, 600L, -404L, 4294967596L}) {
    SCOPED_TRACE(status);
    EXPECT_EQ(http_reason_phrase(status), nullptr);
  }
}

}  // namespace
