// The server's one reading of a request: what a sound head yields, and
// the forms that are read one way only being read so.
#include "shell/http_request.h"

#include <gtest/gtest.h>

namespace {

// The head limit is fixed at 64 KiB here, so the 70000-byte field below goes past it and is
// refused with 431.
HeadParse parse(const std::string& bytes) { return parse_request_head(bytes, 64 * 1024); }

TEST(HttpRequest, ReadsASoundHead) {
  // Field names match without case (HOST is found as "host"). No blank is needed after the colon.
  // Blanks and tabs around a value are trimmed, but inner ones are kept.
  auto p = parse(
      "POST /api/rpc?x=1 HTTP/1.1\r\nHOST: 127.0.0.1:3000\r\nContent-Length:5\r\n"
      "X-Note: \t a b \t\r\n\r\nhello");
  ASSERT_EQ(p.outcome, HeadParse::kComplete);
  EXPECT_EQ(p.head.method, "POST");
  EXPECT_EQ(p.head.target, "/api/rpc?x=1");
  // target keeps the query string, while path drops it.
  EXPECT_EQ(p.head.path, "/api/rpc");
  ASSERT_NE(p.head.field("host"), nullptr);
  EXPECT_EQ(*p.head.field("host"), "127.0.0.1:3000");
  EXPECT_EQ(*p.head.field("x-note"), "a b");
  EXPECT_EQ(p.head.content_length, 5u);
  EXPECT_FALSE(p.head.chunked);
  // HTTP/1.1 with no Connection field keeps the connection open.
  EXPECT_TRUE(p.head.keep_alive);
  // length counts the head through its blank line and excludes the body "hello". Bytes from offset
  // length onward belong to the body.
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
  // Transfer-Encoding is matched without case. HTTP/1.0 closes after its answer. A close token in
  // any Connection field wins, whatever the order of fields and options. Expect: 100-continue
  // counts only on HTTP/1.1. The path is percent-decoded, but a broken escape is left as written.
  // A repeated Content-Length with the same value is accepted.
  const Case cases[] = {
      {"chunked in any case", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n",
       true, true, false, "/"},
      {"HTTP/1.0 ends after its answer", "GET / HTTP/1.0\r\n\r\n", false, false, false, "/"},
      {"close among other options",
       "GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive, Close\r\n\r\n", false, false, false,
       "/"},
      {"close in a second Connection field",
       "GET / HTTP/1.1\r\nHost: a\r\nConnection: keep-alive\r\nConnection: close\r\n\r\n", false,
       false, false, "/"},
      {"close in a first Connection field",
       "GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\nConnection: keep-alive\r\n\r\n", false,
       false, false, "/"},
      {"100-continue",
       "POST / HTTP/1.1\r\nHost: a\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n", false,
       true, true, "/"},
      {"100-continue means nothing to HTTP/1.0",
       "POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n", false, false, false,
       "/"},
      {"HTTP/1.0 may leave Host out", "GET / HTTP/1.0\r\nAccept: */*\r\n\r\n", false, false, false,
       "/"},
      {"an escaped path", "GET /kadoreq%20LOGOO.png?v=2 HTTP/1.1\r\nHost: a\r\n\r\n", false, true,
       false, "/kadoreq LOGOO.png"},
      {"a broken escape stays", "GET /a%2 HTTP/1.1\r\nHost: a\r\n\r\n", false, true, false, "/a%2"},
      {"the same length twice",
       "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 4\r\ncontent-length: 4\r\n\r\n", false, true,
       false, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = parse(c.head);
    // text holds the refusal reason and may be null, so it is guarded before streaming.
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
  // Most refusals are 400. These include a second Host, Origin or Content-Type even when the
  // values are equal, a Content-Length too large for 64 bits, and an escaped NUL in the path. A
  // second chunked coding gets 501 instead.
  const Case cases[] = {
      {"HTTP/2 on this port", "GET / HTTP/2.0\r\n\r\n", 400},
      {"two blanks in the request line", "GET  / HTTP/1.1\r\n\r\n", 400},
      {"an absolute target", "GET http://evil/ HTTP/1.1\r\n\r\n", 400},
      {"an escaped NUL in the path", "GET /a%00b HTTP/1.1\r\n\r\n", 400},
      {"a DEL in a value", "GET / HTTP/1.1\r\nX: a\x7f\r\n\r\n", 400},
      {"an empty field name", "GET / HTTP/1.1\r\n: a\r\n\r\n", 400},
      {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
      {"no Host on HTTP/1.1", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", 400},
      {"two Origin fields, ours first",
       "POST / HTTP/1.1\r\nHost: a\r\nOrigin: http://a\r\nOrigin: http://evil.example\r\n\r\n",
       400},
      {"two Origin fields, the same",
       "POST / HTTP/1.1\r\nHost: a\r\nOrigin: http://a\r\norigin: http://a\r\n\r\n", 400},
      {"two Content-Type fields",
       "POST / HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Type: text/plain"
       "\r\n\r\n",
       400},
      {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
      {"chunked twice",
       "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked"
       "\r\n\r\n",
       501},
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
  // kIncomplete means the blank line has not yet arrived, and the caller should read more and
  // parse again.
  EXPECT_EQ(parse("GET / HTTP/1.1\r\nHost: 127.0.0.1").outcome, HeadParse::kIncomplete);
  // A CR at the end of what came may still get its LF.
  EXPECT_EQ(parse("GET / HTTP/1.1\r").outcome, HeadParse::kIncomplete);
  // A fault is refused as soon as it is seen, before the head ends.
  EXPECT_EQ(parse("GET / HTTP/1.1\r\nX: a\rb").outcome, HeadParse::kRefused);
  // 16 bytes of request line and field name, plus 70000 'a's, go past the 64 KiB limit. The head
  // is refused with 431 although it never ends.
  std::string big = "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a');
  auto p = parse(big);
  ASSERT_EQ(p.outcome, HeadParse::kRefused);
  EXPECT_EQ(p.status, 431);
}

// The server reads on from where its last reading of an unfinished head
// stopped: byte by byte that way, each head reads as it does whole.
TEST(HttpRequest, AHeadReadOnFromWhereItStoppedReadsAsTheWhole) {
  // Each case ends either complete or refused. The cases put CRs, LFs, a NUL, an unsupported
  // coding and an over-long field at points where a byte-wise reader could stop midway.
  const std::string cases[] = {
      "POST /api/rpc HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\n{}",
      "GET / HTTP/1.1\r\nX: a\r\r\n\r\n",          // a CR before the line's own
      "GET / HTTP/1.1\r\nX: a\r\n\nY: b\r\n\r\n",  // a bare LF after a line
      "GET / HTTP/1.1\r\nX: a\0\r\n\r\n",
      "GET / HTTP/1.1\r\nX: a\r\n\r\r\n",
      "GET / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
      "GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n",  // past the limit
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    // The limit is 256 here, so the 300-byte field case goes past it.
    HeadParse whole = parse_request_head(bytes, 256);
    HeadParse p;
    // checked is the resume point. Each call gets the previous call's p.checked, and the test
    // requires that it never points past the n bytes given.
    size_t checked = 0;
    for (size_t n = 1; n <= bytes.size(); ++n) {
      p = parse_request_head(std::string_view(bytes).substr(0, n), 256, checked);
      // The first result that is not kIncomplete ends the feed and is compared with the
      // whole-input reading.
      if (p.outcome != HeadParse::kIncomplete) break;
      EXPECT_LE(p.checked, n);
      checked = p.checked;
    }
    ASSERT_EQ(p.outcome, whole.outcome);
    EXPECT_EQ(p.status, whole.status);
    EXPECT_EQ(p.length, whole.length);
    // Field counts are compared rather than contents. A mismatch there shows a field read twice or
    // lost across resumptions.
    EXPECT_EQ(p.head.fields.size(), whole.head.fields.size());
  }
}

// Feeds `whole` to a fresh chunked reader `step` bytes at a time, until it
// stops asking for more; the body read so far goes to `out`.
ChunkedBody::Outcome feed_in_steps(const std::string& whole, size_t step, std::string& out) {
  // One reader lives across every round, so whatever it has read so far carries from one feed call
  // to the next.
  ChunkedBody chunks;
  std::string in;
  ChunkedBody::Outcome o = ChunkedBody::kMore;
  // Input grows by step bytes each round. If the input runs out while the reader still wants more,
  // kMore is returned.
  for (size_t at = 0; at < whole.size() && o == ChunkedBody::kMore; at += step) {
    in += whole.substr(at, step);
    // The third argument bounds the body. The limited case below shows a 16-byte chunk against a
    // bound of 8 giving kTooLarge.
    o = chunks.feed(in, out, 1024);
  }
  return o;
}

TEST(HttpRequest, ReadsAChunkedBodyAsItComes) {
  // The ";ext=1" extension and the trailer field are read and dropped, leaving the body "hello,
  // w". The outcome is kDone in both feeds. "NEXT" follows the final blank line and is not taken
  // into the body.
  const std::string whole = "5;ext=1\r\nhello\r\n3\r\n, w\r\n0\r\nX-Trailer: t\r\n\r\nNEXT";
  // Byte by byte and all at once give the same body and leave the same rest.
  for (size_t step : {size_t{1}, whole.size()}) {
    SCOPED_TRACE(step);
    std::string out;
    EXPECT_EQ(feed_in_steps(whole, step, out), ChunkedBody::kDone);
    EXPECT_EQ(out, "hello, w");
  }
  ChunkedBody limited;
  std::string in = "10\r\n0123456789abcdef\r\n0\r\n\r\n", out;
  EXPECT_EQ(limited.feed(in, out, 8), ChunkedBody::kTooLarge);
  // Refused: a blank after the size, a negative size, chunk data not followed by CRLF, a size of
  // nine hex digits, and a trailer line without a colon.
  for (std::string bad : {"5 \r\nhello\r\n0\r\n\r\n", "-5\r\n", "5\r\nhelloXY0\r\n\r\n",
                          "123456789\r\n", "0\r\nno colon\r\n\r\n"}) {
    SCOPED_TRACE(bad);
    ChunkedBody c;
    std::string sink;
    EXPECT_EQ(c.feed(bad, sink, 1 << 20), ChunkedBody::kMalformed);
  }
}

// A chunk's extensions are read by their grammar, without the blanks a
// sender must not send: anything else around the ';' is refused.
TEST(HttpRequest, ReadsChunkExtensionsByTheirGrammar) {
  struct Case {
    const char* name;
    std::string size_line;
    ChunkedBody::Outcome outcome;
  };
  const Case cases[] = {
      {"a name", "5;a", ChunkedBody::kDone},
      {"names and values", "5;a=b;c=1;d", ChunkedBody::kDone},
      {"a quoted value", "5;a=\"b ;=\\\" \\\\ c\"", ChunkedBody::kDone},
      {"a ';' alone", "5;", ChunkedBody::kMalformed},
      {"blanks around the parts", "5; a = b ", ChunkedBody::kMalformed},
      {"a blank before the ';'", "5 ;a", ChunkedBody::kMalformed},
      {"a tab after the ';'", "5;\ta", ChunkedBody::kMalformed},
      {"0xFF after the ';'", "5;\xff", ChunkedBody::kMalformed},
      {"an empty value", "5;a=", ChunkedBody::kMalformed},
      {"a value that is not a token", "5;a=b/c", ChunkedBody::kMalformed},
      {"an unclosed quote", "5;a=\"b", ChunkedBody::kMalformed},
      {"a quote that ends early", "5;a=\"b\"c", ChunkedBody::kMalformed},
      {"two ';' in a row", "5;;a", ChunkedBody::kMalformed},
      {"on the last chunk", "0;", ChunkedBody::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A size line starting with '0' is the last chunk, so it is followed only by the empty
    // trailer. Any other line gets a 5-byte chunk and then a last chunk.
    bool last = c.size_line[0] == '0';
    std::string whole = c.size_line + (last ? "\r\n\r\n" : "\r\nhello\r\n0\r\n\r\n");
    std::string out;
    EXPECT_EQ(feed_in_steps(whole, whole.size(), out), c.outcome);
    // The same text fed whole and then byte by byte must give the same outcome.
    EXPECT_EQ(feed_in_steps(whole, 1, out), c.outcome);
  }
}

// The bounds on a chunk's size line and on the trailer hold the same way
// whether a line comes whole or a byte at a time: at the bound it is
// taken, past it refused.
TEST(HttpRequest, AChunkedBodysBoundsHoldHoweverItArrives) {
  // Each call starts a fresh body string and a fresh reader, so cases cannot affect one another.
  auto feed = [](const std::string& whole, size_t step) {
    std::string out;
    return feed_in_steps(whole, step, out);
  };
  // A size line of `n` bytes; a trailer of 8192 bytes with `extra` more.
  auto size_line = [](size_t n) { return "0;" + std::string(n - 2, 'x') + "\r\n\r\n"; };
  // "T: " is 3 bytes, the value is 8187 + extra, and CRLF adds 2. With extra 0 the trailer line is
  // exactly 8192 bytes, counting its CRLF.
  auto trailer = [](size_t extra) {
    return "0\r\nT: " + std::string(8192 - 5 + extra, 'v') + "\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string body;
    ChunkedBody::Outcome outcome;
  };
  // size_line(n) gives n bytes before the CRLF. 1024 is taken and 1025 is refused, so the bound
  // counts the line without its CRLF.
  const Case cases[] = {
      {"a size line at the bound", size_line(1024), ChunkedBody::kDone},
      {"a size line past the bound", size_line(1025), ChunkedBody::kMalformed},
      {"a size line far past the bound", size_line(1800), ChunkedBody::kMalformed},
      {"a trailer at the bound", trailer(0), ChunkedBody::kDone},
      {"a trailer past the bound", trailer(1), ChunkedBody::kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(feed(c.body, c.body.size()), c.outcome);
    // Steps of 1, 2 and 7 put the split points at different offsets inside each line.
    for (size_t step : {1, 2, 7})
      EXPECT_EQ(feed(c.body, step), c.outcome) << "in steps of " << step;
  }
}

TEST(HttpRequest, WritesAWholeAnswerHead) {
  // json_answer supplies the status, the JSON Content-Type and the body "{}", whose 2 bytes become
  // Content-Length.
  HttpAnswer a = json_answer(413, "{}");
  a.headers = {{"Allow", "POST"}};
  // With true as the second argument, the head ends with Connection: close.
  std::string head = answer_head(a, true);
  // rfind(..., 0) == 0 tests for a prefix. The Date value changes with every call, so only its
  // name is checked.
  EXPECT_EQ(head.rfind("HTTP/1.1 413 Content Too Large\r\nDate: ", 0), 0u) << head;
  // Order on the wire: Content-Type, then the caller's headers, then Content-Length, then
  // Connection.
  EXPECT_NE(head.find("\r\nContent-Type: application/json\r\nAllow: POST\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n"),
            std::string::npos)
      << head;
  HttpAnswer empty;
  empty.status = 204;
  // A 204 with no body writes no Content-Length at all.
  EXPECT_EQ(answer_head(empty, false).find("Content-Length"), std::string::npos);
}

TEST(HttpRequest, GivesEachStatusItAnswersWithItsPhrase) {
  struct Case {
    int status;
    std::string line;
  };
  const Case cases[] = {
      {200, "HTTP/1.1 200 OK"},
      {204, "HTTP/1.1 204 No Content"},
      {400, "HTTP/1.1 400 Bad Request"},
      {403, "HTTP/1.1 403 Forbidden"},
      {404, "HTTP/1.1 404 Not Found"},
      {405, "HTTP/1.1 405 Method Not Allowed"},
      {413, "HTTP/1.1 413 Content Too Large"},
      {415, "HTTP/1.1 415 Unsupported Media Type"},
      {431, "HTTP/1.1 431 Request Header Fields Too Large"},
      {500, "HTTP/1.1 500 Internal Server Error"},
      {501, "HTTP/1.1 501 Not Implemented"},
      {503, "HTTP/1.1 503 Service Unavailable"},
      // A code without a registered phrase still gets one.
      {599, "HTTP/1.1 599 Error"},
  };
  for (const Case& c : cases) {
    HttpAnswer a;
    a.status = c.status;
    std::string head = answer_head(a, false);
    // Only the status line, up to the first CRLF, is compared. Any code without a phrase of its
    // own, such as 599, falls back to "Error".
    EXPECT_EQ(head.substr(0, head.find("\r\n")), c.line);
  }
}

}  // namespace
