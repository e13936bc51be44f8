// The embedded page files: a table of paths over Brotli-compressed streams
// (several paths may share one stream), the lookup that answers a request
// path from it, and the media type of a served file.
#ifndef BROVAN_SHELL_PAGE_FILES_H_
#define BROVAN_SHELL_PAGE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/command_result.h"

struct PageStream {
  const unsigned char* data;  // the Brotli stream
  size_t size;
  size_t plain_size;  // bytes after decompression
};

struct PageEntry {
  const char* path;  // begins with "/"
  size_t stream;     // index into PageTable::streams
};

// A view of static data (the generated table lives for the whole process).
struct PageTable {
  std::span<const PageEntry> entries;
  std::span<const PageStream> streams;
};

struct PageFile {
  std::string path;  // the table path that answered
  std::string media_type;
  std::string body;  // decompressed
};

// The entry for `path` exactly, or null.
const PageEntry* find_page_entry(const PageTable& table, std::string_view path);

// Answers a request path: the path itself, then with ".html", then with
// "/index.html", else "/index.html". Fails only when even "/index.html" is
// missing or a stream does not decode.
CommandResult<PageFile> serve_page(const PageTable& table, std::string_view path);

// Decompresses one Brotli stream whose plain size is known.
CommandResult<std::string> brotli_decode(const PageStream& stream);

// By the file name's extension, then by the first bytes of the content.
std::string media_type_for(std::string_view path, std::string_view content);

#endif  // BROVAN_SHELL_PAGE_FILES_H_
