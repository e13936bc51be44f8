// Serving the embedded page files (app_config/page_table.h): the lookup
// that answers a request path from the table, the store that sends each
// file as stored or decoded once, and the media type of a served file.
#ifndef BROVAN_SHELL_PAGE_FILES_H_
#define BROVAN_SHELL_PAGE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/page_table.h"
#include "lib/command_result.h"
#include "shell/http_request.h"

struct PageFile {
  std::string path;  // the table path that answered
  std::string media_type;
  std::string body;  // decompressed
};

// The entry for `path` exactly, or null.
const PageEntry* find_page_entry(const PageTable& table, std::string_view path);

// The entry that answers a request path: the path itself, then with
// ".html", then with "/index.html", else "/index.html"; null only when even
// "/index.html" is missing.
const PageEntry* resolve_page_entry(const PageTable& table, std::string_view path);

// Answers a request path by resolve_page_entry, decompressed. Fails when no
// entry answers or a stream does not decode.
CommandResult<PageFile> serve_page(const PageTable& table, std::string_view path);

// The page files as the server sends them: each stream's Brotli bytes as
// stored, its decoded bytes made once, on first need, and kept for the
// process, and each entry's media type. Nothing is compressed at run time.
// Safe to use from several threads.
class PageStore {
 public:
  explicit PageStore(PageTable table);
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  const PageTable& table() const { return table_; }
  // The entry's stream as embedded.
  std::string_view compressed(const PageEntry& entry) const;
  // The entry's file decoded; the same bytes on every call.
  CommandResult<std::string_view> decoded(const PageEntry& entry);
  // By extension, else by the decoded content's first bytes.
  const std::string& media_type(const PageEntry& entry);

 private:
  struct Plain {
    std::once_flag once;
    CommandResult<std::string> bytes;
  };
  PageTable table_;
  std::vector<std::unique_ptr<Plain>> plain_;  // one per stream
  std::vector<std::string> media_types_;       // one per entry, filled at construction
};

// The answer to a GET or HEAD of `path`: the file as stored, Brotli with
// "Content-Encoding: br" to a client whose `accept_encoding` (null: none
// sent) takes it, else decoded; 404 when no entry answers. Every answer
// refuses to be framed. The bytes are the store's own, not copied.
HttpAnswer page_answer(PageStore& store, std::string_view path, const std::string* accept_encoding);

// Whether an Accept-Encoding value lets the server send Brotli: "br" (or
// "*") listed without q=0.
bool accepts_brotli(std::string_view accept_encoding);

// Decompresses one Brotli stream whose plain size is known.
CommandResult<std::string> brotli_decode(const PageStream& stream);

// By the file name's extension, then by the first bytes of the content.
std::string media_type_for(std::string_view path, std::string_view content);

#endif  // BROVAN_SHELL_PAGE_FILES_H_
