// The embedded page files as the build generates them: a table of paths over
// Brotli-compressed streams (several paths may share one stream). Plain
// data; serving it is the shell's (shell/page_files.h).
#ifndef BROVAN_APP_CONFIG_PAGE_TABLE_H_
#define BROVAN_APP_CONFIG_PAGE_TABLE_H_

#include <cstddef>
#include <span>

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

#endif  // BROVAN_APP_CONFIG_PAGE_TABLE_H_
