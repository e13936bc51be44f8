#include "shell/http_request.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "lib/http_status.h"

namespace http_text {
const char kMalformedHead[] = "So'rov sarlavhasi noto'g'ri tuzilgan";
const char kTransferCoding[] = "Faqat \"chunked\" uzatish kodlashi qabul qilinadi";
const char kHeadTooLarge[] = "So'rov sarlavhasi 64 KB dan oshmasligi kerak";
}  // namespace http_text

namespace {

// RFC 9110's tchar: the bytes of a method, a field name and a coding.
bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!is_token_char(c)) return false;
  return true;
}

// A field value's bytes: visible, blanks and obs-text; no control byte.
bool is_value_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// Percent-decodes; a '%' not followed by two hex digits stays as it is.
std::string decode_path(std::string_view p) {
  std::string out;
  out.reserve(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '%' && i + 2 < p.size() && hex_value(p[i + 1]) >= 0 && hex_value(p[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(p[i + 1]) * 16 + hex_value(p[i + 2]));
      i += 2;
    } else {
      out += p[i];
    }
  }
  return out;
}

// Whether a comma-separated list holds `token`, in any case.
bool list_has(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && is_blank(item.front())) item.remove_prefix(1);
    while (!item.empty() && is_blank(item.back())) item.remove_suffix(1);
    if (lower(item) == token) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// A chunk's extensions as RFC 9112 writes them, without the optional
// blanks a sender must not send: *( ";" token [ "=" ( token / quoted-string ) ] ).
bool is_chunk_ext(std::string_view ext) {
  auto token_end = [&](size_t at) {
    while (at < ext.size() && is_token_char(static_cast<unsigned char>(ext[at]))) ++at;
    return at;
  };
  size_t at = 0;
  while (at < ext.size()) {
    if (ext[at] != ';') return false;
    size_t name_end = token_end(at + 1);
    if (name_end == at + 1) return false;
    at = name_end;
    if (at == ext.size() || ext[at] != '=') continue;
    ++at;
    if (at < ext.size() && ext[at] == '"') {
      // qdtext and quoted pairs up to the closing quote.
      for (++at;; ++at) {
        if (at >= ext.size()) return false;
        unsigned char c = static_cast<unsigned char>(ext[at]);
        if (c == '"') break;
        if (c == '\\') {
          if (++at >= ext.size()) return false;
          c = static_cast<unsigned char>(ext[at]);
        }
        if (!is_value_char(c)) return false;
      }
      ++at;
    } else {
      size_t value_end = token_end(at);
      if (value_end == at) return false;
      at = value_end;
    }
  }
  return true;
}

HeadParse refused(int status, const char* text) {
  HeadParse p;
  p.outcome = HeadParse::kRefused;
  p.status = status;
  p.text = text;
  return p;
}

HeadParse malformed() { return refused(400, http_text::kMalformedHead); }

// A NUL, a CR not followed by LF or an LF not after a CR, in what has come
// from `from` on.
bool has_stray_byte(std::string_view bytes, size_t from) {
  for (size_t i = from; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0') return true;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n') return true;
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
  }
  return false;
}

bool parse_request_line(std::string_view line, HttpHead& head) {
  size_t first = line.find(' ');
  if (first == std::string_view::npos) return false;
  size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  if (!is_token(method) || target.empty() || target.front() != '/') return false;
  for (unsigned char c : target)
    if (c <= 0x20 || c >= 0x7f) return false;
  if (version == "HTTP/1.0")
    head.http10 = true;
  else if (version != "HTTP/1.1")
    return false;
  head.method = std::string(method);
  head.target = std::string(target);
  head.path = decode_path(target.substr(0, target.find('?')));
  for (unsigned char c : head.path)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// The framing fields take one exact form each: no blank after the value.
HeadParse read_framing(HttpHead& head) {
  bool has_length = false, has_coding = false;
  std::string codings;
  bool coding_blank = false;
  for (const HttpField& f : head.fields) {
    if (f.name == "content-length") {
      const std::string& v = f.value;
      if (v.empty() || v.size() > 19) return malformed();
      uint64_t n = 0;
      for (char c : v) {
        if (c < '0' || c > '9') return malformed();
        n = n * 10 + static_cast<uint64_t>(c - '0');
      }
      if (has_length && n != head.content_length) return malformed();
      has_length = true;
      head.content_length = n;
    } else if (f.name == "transfer-encoding") {
      if (has_coding) codings += ",";
      has_coding = true;
      codings += f.value;
      if (f.value.empty() || is_blank(f.value.back())) coding_blank = true;
    }
  }
  if (has_coding) {
    if (has_length || head.http10 || coding_blank) return malformed();
    if (lower(codings) != "chunked") return refused(501, http_text::kTransferCoding);
    head.chunked = true;
  }
  HeadParse done;
  done.outcome = HeadParse::kComplete;
  return done;
}

}  // namespace

const std::string* HttpHead::field(std::string_view lower_name) const {
  for (const HttpField& f : fields)
    if (f.name == lower_name) return &f.value;
  return nullptr;
}

HeadParse parse_request_head(std::string_view bytes, size_t max_head_bytes, size_t checked) {
  // No blank line may stand before the request line.
  if (!bytes.empty() && (bytes.front() == '\r' || bytes.front() == '\n')) return malformed();
  // Up to `checked` there is no stray byte and no end of the head.
  checked = std::min(checked, bytes.size());
  size_t end = bytes.find("\r\n\r\n", checked >= 3 ? checked - 3 : 0);
  std::string_view seen = end == std::string_view::npos ? bytes : bytes.substr(0, end + 4);
  if (has_stray_byte(seen, checked)) return malformed();
  if (end == std::string_view::npos || end + 4 > max_head_bytes) {
    if (bytes.size() >= max_head_bytes) return refused(431, http_text::kHeadTooLarge);
    HeadParse waiting;
    // The last byte, a CR, is judged by what follows it.
    waiting.checked = bytes.empty() ? 0 : bytes.size() - 1;
    return waiting;
  }

  HeadParse parsed;
  HttpHead& head = parsed.head;
  std::string_view rest = bytes.substr(0, end + 2);  // each line with its CRLF
  size_t eol = rest.find("\r\n");
  if (!parse_request_line(rest.substr(0, eol), head)) return malformed();
  rest.remove_prefix(eol + 2);
  // The fields the owner check and the routing read must come once: a
  // second could be read by another reader in place of the first.
  int hosts = 0, origins = 0, content_types = 0;
  while (!rest.empty()) {
    eol = rest.find("\r\n");
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol + 2);
    size_t colon = line.find(':');
    // A folded line starts with a blank; a name followed by one is not a
    // token; both are refused.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return malformed();
    std::string_view value = line.substr(colon + 1);
    for (unsigned char c : value)
      if (!is_value_char(c)) return malformed();
    while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
    HttpField f{lower(line.substr(0, colon)), std::string(value)};
    bool framing = f.name == "content-length" || f.name == "transfer-encoding";
    // Other fields lose their trailing blanks; the framing fields keep
    // them, to be refused.
    if (!framing)
      while (!f.value.empty() && is_blank(f.value.back())) f.value.pop_back();
    if (f.name == "host") ++hosts;
    if (f.name == "origin") ++origins;
    if (f.name == "content-type") ++content_types;
    head.fields.push_back(std::move(f));
  }
  if (hosts > 1 || origins > 1 || content_types > 1) return malformed();
  HeadParse framing = read_framing(head);
  if (framing.outcome == HeadParse::kRefused) return framing;
  // HTTP/1.1 requires Host (RFC 9112 3.2); an HTTP/1.0 head without one is
  // left to the owner check, as a foreign host.
  if (hosts == 0 && !head.http10) return malformed();

  // Every Connection field counts: a "close" in any of them closes. Expect
  // means nothing to an HTTP/1.0 client (RFC 9110 10.1.1).
  head.keep_alive = !head.http10;
  for (const HttpField& f : head.fields) {
    if (f.name == "connection" && list_has(f.value, "close")) head.keep_alive = false;
    if (f.name == "expect" && !head.http10 && list_has(f.value, "100-continue"))
      head.expects_continue = true;
  }
  parsed.outcome = HeadParse::kComplete;
  parsed.length = end + 4;
  return parsed;
}

ChunkedBody::Outcome ChunkedBody::feed(std::string& in, std::string& out, size_t limit) {
  constexpr size_t kMaxLine = 1024, kMaxTrailer = 8192;
  size_t at = 0;
  Outcome outcome = kMore;
  while (outcome == kMore) {
    std::string_view left = std::string_view(in).substr(at);
    if (stage_ == kData) {
      size_t take = static_cast<size_t>(std::min<uint64_t>(left_, left.size()));
      if (take == 0) break;
      if (out.size() + take > limit) {
        outcome = kTooLarge;
        break;
      }
      out.append(left.substr(0, take));
      at += take;
      left_ -= take;
      if (left_ == 0) stage_ = kDataEnd;
      continue;
    }
    if (stage_ == kDataEnd) {
      if (left.size() < 2) break;
      if (left.substr(0, 2) != "\r\n") {
        outcome = kMalformed;
        break;
      }
      at += 2;
      stage_ = kSize;
      continue;
    }
    size_t eol = left.find("\r\n");
    std::string_view seen = eol == std::string_view::npos ? left : left.substr(0, eol);
    // A CR that ends what has come may still get its LF.
    std::string_view checked = seen;
    if (eol == std::string_view::npos && !checked.empty() && checked.back() == '\r')
      checked.remove_suffix(1);
    for (unsigned char c : checked)
      if (!is_value_char(c)) outcome = kMalformed;
    if (outcome != kMore) break;
    // A line is refused once it cannot end within its bound, and only then,
    // however its bytes arrive: a size line up to kMaxLine, a trailer field
    // with its CRLF up to what is left of kMaxTrailer.
    auto too_long = [&](size_t line) {
      return stage_ == kSize ? line > kMaxLine
                             : line > 0 && line + 2 > kMaxTrailer - trailer_bytes_;
    };
    if (eol == std::string_view::npos) {
      if (too_long(checked.size())) outcome = kMalformed;
      break;
    }
    if (too_long(seen.size())) {
      outcome = kMalformed;
      break;
    }
    at += eol + 2;
    if (stage_ == kSize) {
      // 1*HEXDIG, then nothing or an extension after ';'.
      size_t digits = 0;
      uint64_t size = 0;
      while (digits < seen.size() && hex_value(seen[digits]) >= 0) {
        size = size * 16 + static_cast<uint64_t>(hex_value(seen[digits]));
        if (++digits > 8) break;
      }
      if (digits == 0 || digits > 8 || !is_chunk_ext(seen.substr(digits))) {
        outcome = kMalformed;
        break;
      }
      if (size == 0) {
        stage_ = kTrailer;
      } else {
        left_ = size;
        stage_ = kData;
      }
      continue;
    }
    // The trailer: field lines, then the blank line that ends the body.
    if (seen.empty()) {
      outcome = kDone;
      break;
    }
    trailer_bytes_ += seen.size() + 2;
    size_t colon = seen.find(':');
    if (colon == std::string_view::npos || !is_token(seen.substr(0, colon)) ||
        trailer_bytes_ > kMaxTrailer)
      outcome = kMalformed;
  }
  in.erase(0, at);
  return outcome;
}

const char* reason_phrase(int status) {
  // The status line gives 413 its newer name, and every code some phrase.
  if (status == 413) return "Content Too Large";
  const char* phrase = http_reason_phrase(status);
  return phrase != nullptr ? phrase : "Error";
}

HttpAnswer json_answer(int status, std::string body) {
  HttpAnswer a;
  a.status = status;
  a.content_type = "application/json";
  a.body = std::move(body);
  return a;
}

namespace {

// The Date field's value, made once a second.
std::string http_date() {
  static std::mutex mutex;
  static std::time_t made = 0;
  static std::string text;
  std::time_t now = std::time(nullptr);
  std::lock_guard<std::mutex> lock(mutex);
  if (now != made) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    text = buf;
    made = now;
  }
  return text;
}

}  // namespace

std::string answer_head(const HttpAnswer& answer, bool closing) {
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                     reason_phrase(answer.status) + "\r\nDate: " + http_date() + "\r\n";
  if (!answer.content_type.empty()) head += "Content-Type: " + answer.content_type + "\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  // A 204 carries no length.
  if (answer.status != 204)
    head += "Content-Length: " + std::to_string(answer.body_bytes().size()) + "\r\n";
  if (closing) head += "Connection: close\r\n";
  head += "\r\n";
  return head;
}
