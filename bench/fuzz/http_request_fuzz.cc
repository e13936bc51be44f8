// A libFuzzer target for the local server's request reader: the head
// parser and the chunked body. Built by scripts/fuzz-http with clang.
//
// Beside the sanitizers' own checks it asserts that the reading does not
// depend on how the bytes arrive: a head read in two pieces is read as the
// whole is (a prefix is never refused when the whole is taken, nor taken
// when the whole is refused, and reading on from where the prefix's
// reading stopped gives what reading the whole afresh gives), and a chunked body fed at any split
// gives the same outcome, data and rest as fed at once. A sound head's fields carry no byte that
// could end a line or a field, and the fields read for the owner check come once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxHead = 4096;
constexpr size_t kBodyLimit = 2048;

void check(bool ok) {
  if (!ok) std::abort();
}

bool same_head(const HeadParse& a, const HeadParse& b) {
  if (a.outcome != b.outcome) return false;
  if (a.outcome == HeadParse::kRefused) return a.status == b.status;
  if (a.outcome != HeadParse::kComplete) return true;
  if (a.length != b.length || a.head.target != b.head.target || a.head.method != b.head.method ||
      a.head.content_length != b.head.content_length || a.head.chunked != b.head.chunked ||
      a.head.keep_alive != b.head.keep_alive || a.head.fields.size() != b.head.fields.size())
    return false;
  for (size_t i = 0; i < a.head.fields.size(); ++i)
    if (a.head.fields[i].name != b.head.fields[i].name ||
        a.head.fields[i].value != b.head.fields[i].value)
      return false;
  return true;
}

void check_head(std::string_view bytes, size_t split) {
  HeadParse whole = parse_request_head(bytes, kMaxHead);
  if (whole.outcome == HeadParse::kComplete) {
    check(whole.length <= bytes.size() && whole.length <= kMaxHead);
    check(same_head(whole, parse_request_head(bytes.substr(0, whole.length), kMaxHead)));
    check(whole.head.target.find_first_of(std::string_view("\0\r\n ", 4)) == std::string::npos);
    for (const HttpField& f : whole.head.fields) {
      check(!f.name.empty());
      for (unsigned char c : f.name)
        check(c > 0x20 && c < 0x7f && c != ':' && !(c >= 'A' && c <= 'Z'));
      for (unsigned char c : f.value) check(c == '\t' || (c >= 0x20 && c != 0x7f));
    }
    check(!(whole.head.chunked && whole.head.content_length != 0));
    // The fields the owner check and the routing read come once (Host on
    // every HTTP/1.1 head), and an HTTP/1.0 client is never told to go on.
    auto count = [&](std::string_view name) {
      size_t n = 0;
      for (const HttpField& f : whole.head.fields) n += f.name == name;
      return n;
    };
    check(count("host") == (whole.head.http10 ? count("host") : 1) && count("host") <= 1);
    check(count("origin") <= 1 && count("content-type") <= 1);
    check(!(whole.head.http10 && (whole.head.expects_continue || whole.head.keep_alive)));
  }
  // What the first piece alone gives must not contradict the whole.
  std::string_view first = bytes.substr(0, split);
  HeadParse part = parse_request_head(first, kMaxHead);
  switch (part.outcome) {
    case HeadParse::kIncomplete:
      // Read on from where the first piece left off, as the server does.
      check(part.checked <= first.size());
      check(same_head(parse_request_head(bytes, kMaxHead, part.checked), whole));
      break;
    case HeadParse::kRefused:
      check(whole.outcome == HeadParse::kRefused);
      break;
    case HeadParse::kComplete:
      check(same_head(part, whole));
      break;
  }
  if (whole.outcome == HeadParse::kRefused)
    check(whole.status == 400 || whole.status == 431 || whole.status == 501);
}

struct Fed {
  ChunkedBody::Outcome outcome;
  std::string out;
  std::string rest;  // what follows the body, for kDone
};

Fed feed_in_steps(std::string_view bytes, size_t step) {
  ChunkedBody body;
  Fed f{ChunkedBody::kMore, {}, {}};
  std::string in;
  size_t at = 0;
  while (f.outcome == ChunkedBody::kMore && at < bytes.size()) {
    size_t take = std::min(step, bytes.size() - at);
    in.append(bytes.substr(at, take));
    at += take;
    f.outcome = body.feed(in, f.out, kBodyLimit);
    check(f.out.size() <= kBodyLimit);
  }
  if (f.outcome == ChunkedBody::kDone) f.rest = in + std::string(bytes.substr(at));
  return f;
}

void check_chunks(std::string_view bytes, size_t step) {
  Fed whole = feed_in_steps(bytes, bytes.size() + 1);
  Fed parts = feed_in_steps(bytes, step);
  check(whole.outcome == parts.outcome);
  if (whole.outcome == ChunkedBody::kDone || whole.outcome == ChunkedBody::kMore) {
    check(whole.out == parts.out);
    check(whole.rest == parts.rest);
  }
  if (whole.outcome == ChunkedBody::kDone) check(feed_in_steps(bytes, 1).rest == whole.rest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks where to split; the rest is the input.
  size_t pick = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t split = bytes.empty() ? 0 : (pick * bytes.size()) / 255;
  check_head(bytes, split);
  check_chunks(bytes, pick % 17 + 1);
  // A head followed by its chunked body, as the server reads a request.
  HeadParse head = parse_request_head(bytes, kMaxHead);
  if (head.outcome == HeadParse::kComplete && head.head.chunked)
    check_chunks(bytes.substr(head.length), pick % 7 + 1);
  return 0;
}
