// The server's one reading of a request: what a sound head yields, and
// the forms that are read one way only being read so.
#include "shell/http_request.h"

#include <gtest/gtest.h>

namespace {

HeadParse parse(const std::string& bytes) { return parse_request_head(bytes, 64 * 1024); }

TEST(HttpRequest, ReadsASoundHead) {
  auto p = parse(
      "POST /api/rpc?x=1 HTTP/1.1\r\nHOST: 127.0.0.1:3000\r\nContent-Length:5\r\n"
      "X-Note: \t a b \t\r\n\r\nhello");
  ASSERT_EQ(p.outcome, HeadParse::kComplete);
  EXPECT_EQ(p.head.method, "POST");
  EXPECT_EQ(p.head.target, "/api/rpc?x=1");
  EXPECT_EQ(p.head.path, "/api/rpc");
  ASSERT_NE(p.head.field("host"), nullptr);
  EXPECT_EQ(*p.head.field("host"), "127.0.0.1:3000");
  EXPECT_EQ(*p.head.field("x-note"), "a b");
  EXPECT_EQ(p.head.content_length, 5u);
  EXPECT_FALSE(p.head.chunked);
  EXPECT_TRUE(p.head.keep_alive);
  EXPECT_EQ(std::string("POST /api/rpc?x=1 HTTP/1.1\r\nHOST: 127.0.0.1:3000\r\nContent-Length:5\r\n"
                        "X-Note: \t a b \t\r\n\r\n")
                .size(),
            p.length);
}

TEST(HttpRequest, ReadsWhatTheFormAllows) {
  struct Case {
    const char* name;
    std::string head;
    bool chunked;
    bool keep_alive;
    bool expects_continue;
    const char* path;
  };
  const Case cases[] = {
      {"chunked in any case", "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", true, true,
       false, "/"},
      {"HTTP/1.0 ends after its answer", "GET / HTTP/1.0\r\n\r\n", false, false, false, "/"},
      {"close among other options", "GET / HTTP/1.1\r\nConnection: keep-alive, Close\r\n\r\n",
       false, false, false, "/"},
      {"100-continue", "POST / HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n",
       false, true, true, "/"},
      {"an escaped path", "GET /kadoreq%20LOGOO.png?v=2 HTTP/1.1\r\n\r\n", false, true, false,
       "/kadoreq LOGOO.png"},
      {"a broken escape stays", "GET /a%2 HTTP/1.1\r\n\r\n", false, true, false, "/a%2"},
      {"the same length twice", "POST / HTTP/1.1\r\nContent-Length: 4\r\ncontent-length: 4\r\n\r\n",
       false, true, false, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(c.head);
    ASSERT_EQ(p.outcome, HeadParse::kComplete) << (p.text ? p.text : "");
    EXPECT_EQ(p.head.chunked, c.chunked);
    EXPECT_EQ(p.head.keep_alive, c.keep_alive);
    EXPECT_EQ(p.head.expects_continue, c.expects_continue);
    EXPECT_EQ(p.head.path, c.path);
  }
}

TEST(HttpRequest, RefusesWhatCouldBeReadTwoWays) {
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  const Case cases[] = {
      {"HTTP/2 on this port", "GET / HTTP/2.0\r\n\r\n", 400},
      {"two blanks in the request line", "GET  / HTTP/1.1\r\n\r\n", 400},
      {"an absolute target", "GET http://evil/ HTTP/1.1\r\n\r\n", 400},
      {"an escaped NUL in the path", "GET /a%00b HTTP/1.1\r\n\r\n", 400},
      {"a DEL in a value", "GET / HTTP/1.1\r\nX: a\x7f\r\n\r\n", 400},
      {"an empty field name", "GET / HTTP/1.1\r\n: a\r\n\r\n", 400},
      {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
      {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"chunked twice",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"an empty length", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
      {"a length of 20 digits", "POST / HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n",
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(c.head);
    ASSERT_EQ(p.outcome, HeadParse::kRefused);
    EXPECT_EQ(p.status, c.status);
  }
}

TEST(HttpRequest, WaitsForAHeadStillComingAndBoundsIt) {
  EXPECT_EQ(parse("GET / HTTP/1.1\r\nHost: 127.0.0.1").outcome, HeadParse::kIncomplete);
  // A CR at the end of what came may still get its LF.
  EXPECT_EQ(parse("GET / HTTP/1.1\r").outcome, HeadParse::kIncomplete);
  // A fault is refused as soon as it is seen, before the head ends.
  EXPECT_EQ(parse("GET / HTTP/1.1\r\nX: a\rb").outcome, HeadParse::kRefused);
  std::string big = "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a');
  auto p = parse(big);
  ASSERT_EQ(p.outcome, HeadParse::kRefused);
  EXPECT_EQ(p.status, 431);
}

TEST(HttpRequest, ReadsAChunkedBodyAsItComes) {
  const std::string whole = "5;ext=1\r\nhello\r\n3\r\n, w\r\n0\r\nX-Trailer: t\r\n\r\nNEXT";
  // Byte by byte and all at once give the same body and leave the same rest.
  for (size_t step : {size_t{1}, whole.size()}) {
    SCOPED_TRACE(step);
    ChunkedBody chunks;
    std::string in, out;
    ChunkedBody::Outcome o = ChunkedBody::kMore;
    for (size_t at = 0; at < whole.size() && o == ChunkedBody::kMore; at += step) {
      in += whole.substr(at, step);
      o = chunks.feed(in, out, 1024);
    }
    EXPECT_EQ(o, ChunkedBody::kDone);
    EXPECT_EQ(out, "hello, w");
  }
  ChunkedBody limited;
  std::string in = "10\r\n0123456789abcdef\r\n0\r\n\r\n", out;
  EXPECT_EQ(limited.feed(in, out, 8), ChunkedBody::kTooLarge);
  for (std::string bad : {"5 \r\nhello\r\n0\r\n\r\n", "-5\r\n", "5\r\nhelloXY0\r\n\r\n",
                          "123456789\r\n", "0\r\nno colon\r\n\r\n"}) {
    SCOPED_TRACE(bad);
    ChunkedBody c;
    std::string sink;
    EXPECT_EQ(c.feed(bad, sink, 1 << 20), ChunkedBody::kMalformed);
  }
}

TEST(HttpRequest, WritesAWholeAnswerHead) {
  HttpAnswer a = json_answer(413, "{}");
  a.headers = {{"Allow", "POST"}};
  std::string head = answer_head(a, true);
  EXPECT_EQ(head.rfind("HTTP/1.1 413 Content Too Large\r\nDate: ", 0), 0u) << head;
  EXPECT_NE(head.find("\r\nContent-Type: application/json\r\nAllow: POST\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n"),
            std::string::npos)
      << head;
  HttpAnswer empty;
  empty.status = 204;
  EXPECT_EQ(answer_head(empty, false).find("Content-Length"), std::string::npos);
}

}  // namespace
