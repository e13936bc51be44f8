// The one reading of a request on the local server: a strict HTTP/1.1
// parser for the request head and for a chunked body, and the writing of
// an answer. Whatever it cannot read one way only is refused, never
// guessed at: blank lines before the request line, a field name followed
// by blanks, a folded line, a bare CR or LF, a NUL or any other control
// byte, a Content-Length that is not plain digits (signs, lists, hex,
// trailing blanks, more than 19 digits) or that differs between fields,
// Content-Length beside Transfer-Encoding, a coding other than chunked
// alone, a second Host, Origin or Content-Type, an HTTP/1.1 head without
// Host, and a chunk size, chunk extension or chunk line out of form. Fields
// that may repeat are read whole: a "close" in any Connection field closes.
#ifndef BROVAN_SHELL_HTTP_REQUEST_H_
#define BROVAN_SHELL_HTTP_REQUEST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The transport's own refusal texts.
namespace http_text {
extern const char kMalformedHead[];   // 400: a head or body framing out of form
extern const char kTransferCoding[];  // 501: a transfer coding other than chunked
extern const char kHeadTooLarge[];    // 431: a head over the connection's memory
}  // namespace http_text

struct HttpField {
  std::string name;  // lower case
  std::string value;
};

struct HttpHead {
  std::string method;
  std::string target;  // as sent
  std::string path;    // the target without its query, percent-decoded
  bool http10 = false;
  std::vector<HttpField> fields;
  bool chunked = false;
  uint64_t content_length = 0;
  bool keep_alive = true;         // HTTP/1.1 without "close" in any Connection field
  bool expects_continue = false;  // HTTP/1.1 with "Expect: 100-continue"

  // The first field named `lower_name`, or null.
  const std::string* field(std::string_view lower_name) const;
};

struct HeadParse {
  enum Outcome { kIncomplete, kComplete, kRefused };
  Outcome outcome = kIncomplete;
  HttpHead head;       // kComplete
  size_t length = 0;   // kComplete: the head's bytes, its blank line included
  size_t checked = 0;  // kIncomplete: how far the bytes need no second look
  int status = 0;      // kRefused
  const char* text = nullptr;
};

// Reads the head at the start of `bytes`. kIncomplete while a sound head
// may still come; a head not complete within `max_head_bytes` is refused
// with 431. `checked` is what an earlier kIncomplete reading of the same
// bytes' start gave: a head that comes a byte at a time is then looked at
// once, not once per byte.
HeadParse parse_request_head(std::string_view bytes, size_t max_head_bytes, size_t checked = 0);

// A chunked body, read as its bytes arrive.
class ChunkedBody {
 public:
  enum Outcome { kMore, kDone, kMalformed, kTooLarge };
  // Takes what it can from the front of `in` (removing it), appending the
  // data to `out`; more than `limit` bytes of data is kTooLarge.
  Outcome feed(std::string& in, std::string& out, size_t limit);

 private:
  enum Stage { kSize, kData, kDataEnd, kTrailer };
  Stage stage_ = kSize;
  uint64_t left_ = 0;
  size_t trailer_bytes_ = 0;
};

// An answer as the server sends it.
struct HttpAnswer {
  int status = 200;
  std::string content_type;  // none when empty
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Sent instead of `body` when set: bytes that outlive the answer (the
  // embedded page files), so they are not copied.
  std::string_view stored_body;
  bool close = false;  // the connection ends after it

  std::string_view body_bytes() const {
    return stored_body.data() != nullptr ? stored_body : std::string_view(body);
  }
};

// A JSON answer.
HttpAnswer json_answer(int status, std::string body);

// The status line and fields of `answer` up to its blank line; `closing`
// adds "Connection: close".
std::string answer_head(const HttpAnswer& answer, bool closing);

// The phrase a status line gives `status`.
const char* reason_phrase(int status);

#endif  // BROVAN_SHELL_HTTP_REQUEST_H_
