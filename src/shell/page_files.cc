/*
 * Answers request paths from the embedded page table. resolve_page_entry picks an entry by a fixed
 * chain of fallbacks. brotli_decode turns a stream back into its plain bytes. PageStore works out
 * each entry's media type when it is built, and decodes a stream only on its first need, keeping
 * the result. page_answer sends the stored Brotli bytes to a client that accepts them, otherwise
 * the store's decoded bytes, and puts the no-framing headers on every answer, errors included.
 * serve_page takes the same lookup but decodes afresh on each call, without a store.
 */
#include "shell/page_files.h"

#include <brotli/decode.h>
#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "command_interface/rpc_envelope.h"

// A linear scan in table order: the first entry whose path matches exactly wins.
const PageEntry* find_page_entry(const PageTable& table, std::string_view path) {
  for (const PageEntry& e : table.entries)
    if (path == e.path) return &e;
  return nullptr;
}

CommandResult<std::string> brotli_decode(const PageStream& stream) {
  // The output is sized to the recorded plain size, so a stream that decodes successfully but to
  // fewer bytes still fails the size check below.
  std::string out(stream.plain_size, '\0');
  size_t out_size = out.size();
  // An empty file still has a (tiny) stream; the decoder wants a non-null
  // output pointer even for zero bytes.
  char dummy = 0;
  uint8_t* dst =
      out.empty() ? reinterpret_cast<uint8_t*>(&dummy) : reinterpret_cast<uint8_t*>(out.data());
  if (BrotliDecoderDecompress(stream.size, stream.data, &out_size, dst) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != stream.plain_size)
    return fail("corrupt embedded page stream");
  return out;
}

const PageEntry* resolve_page_entry(const PageTable& table, std::string_view path) {
  // Example: "/docs" tries "/docs", then "/docs.html", then "/docs/index.html", then
  // "/index.html". For "/" the trimmed base is empty, so the third try is "/index.html" itself.
  std::string p(path);
  const PageEntry* e = find_page_entry(table, p);
  if (e == nullptr) e = find_page_entry(table, p + ".html");
  if (e == nullptr) {
    // "/" and "/docs/" must not become "//index.html".
    std::string base = p;
    while (!base.empty() && base.back() == '/') base.pop_back();
    e = find_page_entry(table, base + "/index.html");
  }
  if (e == nullptr) e = find_page_entry(table, "/index.html");
  return e;
}

CommandResult<PageFile> serve_page(const PageTable& table, std::string_view path) {
  const PageEntry* e = resolve_page_entry(table, path);
  if (e == nullptr) return fail("no page file for " + std::string(path));
  // The stream index comes from the table, so it is checked before indexing streams.
  if (e->stream >= table.streams.size()) return fail("corrupt embedded page table");
  auto body = brotli_decode(table.streams[e->stream]);
  if (!body) return fail(body.error());
  PageFile f;
  f.path = e->path;
  f.media_type = media_type_for(f.path, *body);
  f.body = std::move(*body);
  return f;
}

namespace {

// Only the last path segment is searched for a dot: "/a.b/c" has no extension, and "name." has an
// empty one.
std::string lower_extension(std::string_view path) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Null when the extension is none of ours.
const char* media_type_by_extension(std::string_view path) {
  static constexpr std::pair<const char*, const char*> kByExtension[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"pfx", "application/x-pkcs12"},
      {"cer", "application/pkix-cert"},
  };
  std::string ext = lower_extension(path);
  for (const auto& [e, type] : kByExtension)
    if (ext == e) return type;
  return nullptr;
}

}  // namespace

std::string media_type_for(std::string_view path, std::string_view content) {
  if (const char* type = media_type_by_extension(path)) return type;

  // No known name: look at the content.
  if (starts_with(content, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(content, "\xff\xd8\xff")) return "image/jpeg";
  if (starts_with(content, "GIF8")) return "image/gif";
  std::string_view head = content.substr(0, 256);
  size_t i = 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  std::string lead(head.substr(i, 15));
  for (char& c : lead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (starts_with(lead, "<!doctype html") || starts_with(lead, "<html")) return "text/html";
  // An XML prolog counts as SVG only when "<svg" also appears within those 256 bytes.
  if (starts_with(lead, "<svg") || (starts_with(lead, "<?xml") && head.find("<svg") != head.npos))
    return "image/svg+xml";
  return "application/octet-stream";
}

PageStore::PageStore(PageTable table) : table_(table) {
  // Each Plain sits behind a unique_ptr because std::once_flag can be neither moved nor copied, so
  // it could not live directly in a growing vector.
  for (size_t i = 0; i < table_.streams.size(); ++i) plain_.push_back(std::make_unique<Plain>());
  for (const PageEntry& e : table_.entries) {
    const char* by_name = media_type_by_extension(e.path);
    if (by_name != nullptr) {
      media_types_.emplace_back(by_name);
      continue;
    }
    // Only entries with an unknown extension are decoded here, and that fills their stream's cache
    // early. A failed decode sniffs empty content and so gives application/octet-stream.
    auto body = decoded(e);
    media_types_.push_back(media_type_for(e.path, body ? *body : std::string_view()));
  }
}

std::string_view PageStore::compressed(const PageEntry& entry) const {
  const PageStream& s = table_.streams[entry.stream];
  return {reinterpret_cast<const char*>(s.data), s.size};
}

CommandResult<std::string_view> PageStore::decoded(const PageEntry& entry) {
  // plain_ has one slot per stream, so this bound also protects the streams index.
  if (entry.stream >= plain_.size()) return fail("corrupt embedded page table");
  Plain& p = *plain_[entry.stream];
  // Concurrent first callers wait for one decode. A failure is kept as well, so a corrupt stream
  // fails on every call. The returned view lives as long as the store.
  std::call_once(p.once, [&] { p.bytes = brotli_decode(table_.streams[entry.stream]); });
  if (!p.bytes) return fail(p.bytes.error());
  return std::string_view(*p.bytes);
}

const std::string& PageStore::media_type(const PageEntry& entry) {
  // The index is a pointer difference, so `entry` must be an element of table_.entries itself, not
  // a copy.
  return media_types_[static_cast<size_t>(&entry - table_.entries.data())];
}

bool accepts_brotli(std::string_view accept_encoding) {
  // An explicit "br" overrides "*": "br;q=0, *" refuses Brotli, while "gzip, *" accepts it.
  bool br = false, star = false, br_listed = false;
  size_t pos = 0;
  // Using <= lets the last item, or an empty header, be processed; setting pos past the end stops
  // the loop.
  while (pos <= accept_encoding.size()) {
    size_t comma = accept_encoding.find(',', pos);
    std::string_view item = accept_encoding.substr(
        pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    pos = comma == std::string_view::npos ? accept_encoding.size() + 1 : comma + 1;

    std::string lowered;
    // Whitespace is dropped anywhere in the item, not only at its ends.
    for (char c : item)
      if (!std::isspace(static_cast<unsigned char>(c)))
        lowered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t semi = lowered.find(';');
    std::string coding = lowered.substr(0, semi);
    // "q=0", "q=0.0", "q=0.000" refuse a coding; any other weight accepts it.
    bool refused = false;
    if (semi != std::string::npos) {
      size_t q = lowered.find("q=", semi);
      if (q != std::string::npos) {
        std::string weight = lowered.substr(q + 2);
        weight = weight.substr(0, weight.find(';'));
        // A weight made only of '0' and '.' refuses. "q=0.5" accepts because of the '5', and an
        // empty "q=" accepts.
        refused = !weight.empty() && weight.find_first_not_of("0.") == std::string::npos;
      }
    }
    if (coding == "br") {
      br_listed = true;
      // When "br" is listed more than once, the last listing decides.
      br = !refused;
    } else if (coding == "*") {
      star = !refused;
    }
  }
  return br_listed ? br : star;
}

namespace {

// No page of another origin may frame ours: the pages drive the shop's
// data, and a frame under a foreign page could be clicked on for the user.
// Both fields, for browsers that know only the older one.
HttpAnswer unframeable(HttpAnswer a) {
  a.headers.emplace_back("X-Frame-Options", "DENY");
  a.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'none'");
  return a;
}

}  // namespace

HttpAnswer page_answer(PageStore& store, std::string_view path,
                       const std::string* accept_encoding) {
  const PageEntry* entry = resolve_page_entry(store.table(), path);
  // A stream index out of range answers 404, the same as a missing entry.
  if (entry == nullptr || entry->stream >= store.table().streams.size())
    return unframeable(json_answer(404, rpc_error_body("no page file for " + std::string(path))));
  HttpAnswer a;
  a.content_type = store.media_type(*entry);
  if (accept_encoding != nullptr && accepts_brotli(*accept_encoding)) {
    // This is a view into the embedded stream, so the store must outlive the answer.
    a.stored_body = store.compressed(*entry);
    a.headers = {
        {"Content-Encoding", "br"}, {"Vary", "Accept-Encoding"}, {"Cache-Control", "no-cache"}};
    return unframeable(std::move(a));
  }
  auto plain = store.decoded(*entry);
  // A stream that does not decode answers 500 with the decoder's message.
  if (!plain) return unframeable(json_answer(500, rpc_error_body(plain.error())));
  a.stored_body = *plain;
  a.headers = {{"Vary", "Accept-Encoding"}, {"Cache-Control", "no-cache"}};
  return unframeable(std::move(a));
}
