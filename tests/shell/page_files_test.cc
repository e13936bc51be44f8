// The embedded page table built from tests/shell/fixture_pages by the same
// build-time tool that embeds ui/dist.
#include "shell/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

PageTable fixture_page_table();

namespace {

std::string read_source(const std::string& rel) {
  std::ifstream in(std::filesystem::path(BROVAN_FIXTURE_PAGES) / rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PageFiles, EveryFileDecompressesToItsOriginalBytes) {
  PageTable t = fixture_page_table();
  ASSERT_EQ(t.entries.size(), 10u);
  for (const PageEntry& e : t.entries) {
    SCOPED_TRACE(e.path);
    auto body = brotli_decode(t.streams[e.stream]);
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, read_source(std::string(e.path).substr(1)));
  }
}

TEST(PageFiles, IdenticalFilesShareOneStream) {
  PageTable t = fixture_page_table();
  const PageEntry* a = find_page_entry(t, "/App-logo.png");
  const PageEntry* b = find_page_entry(t, "/logo.png");
  const PageEntry* c = find_page_entry(t, "/kadoreq LOGOO.png");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->stream, b->stream);
  EXPECT_EQ(a->stream, c->stream);
  EXPECT_EQ(t.streams.size(), t.entries.size() - 2);
}

TEST(PageFiles, RequestPathsResolveInOrder) {
  struct Case {
    const char* request;
    const char* served;
    const char* media_type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/about.html", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/not/in/table.svg", "/index.html", "text/html"},
      {"/assets/app.js", "/assets/app.js", "text/javascript"},
      {"/assets/style.css", "/assets/style.css", "text/css"},
      {"/kadoreq LOGOO.png", "/kadoreq LOGOO.png", "image/png"},
      {"/blob", "/blob", "image/gif"},  // no extension: known by its content
      {"/empty.txt", "/empty.txt", "text/plain"},
  };
  PageTable t = fixture_page_table();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    auto f = serve_page(t, c.request);
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->path, c.served);
    EXPECT_EQ(f->media_type, c.media_type);
    EXPECT_EQ(f->body, read_source(std::string(c.served).substr(1)));
  }
}

TEST(PageFiles, MediaTypeFallsBackToContent) {
  EXPECT_EQ(media_type_for("/x", "\x89PNG\r\n\x1a\n...."), "image/png");
  EXPECT_EQ(media_type_for("/x", "  <!DOCTYPE html><p>"), "text/html");
  EXPECT_EQ(media_type_for("/x", "<?xml version=\"1.0\"?><svg></svg>"), "image/svg+xml");
  EXPECT_EQ(media_type_for("/x", "plain bytes"), "application/octet-stream");
  EXPECT_EQ(media_type_for("/A.PNG", ""), "image/png");
}

TEST(PageFiles, CorruptStreamAndMissingIndexAreErrors) {
  static const unsigned char junk[] = {0xff, 0xff, 0xff, 0xff};
  static const PageStream streams[] = {{junk, sizeof junk, 10}};
  static const PageEntry entries[] = {{"/index.html", 0}};
  PageTable corrupt{entries, streams};
  EXPECT_FALSE(serve_page(corrupt, "/"));

  static const PageEntry other[] = {{"/a.js", 0}};
  PageTable no_index{other, streams};
  auto r = serve_page(no_index, "/");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no page file for /");
}

}  // namespace

namespace {

TEST(PageFiles, BrotliIsSentOnlyToClientsThatAcceptIt) {
  struct Case {
    const char* accept_encoding;
    bool brotli;
  };
  const Case cases[] = {
      {"gzip, deflate, br", true},
      {"br", true},
      {"BR;q=0.5", true},
      {"gzip, deflate", false},
      {"", false},
      {"identity", false},
      {"br;q=0", false},
      {"gzip, br;q=0.000", false},
      {"*", true},
      {"*;q=0", false},
      // An explicit refusal of br wins over the wildcard.
      {"*, br;q=0", false},
      {"brotli", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept_encoding);
    EXPECT_EQ(accepts_brotli(c.accept_encoding), c.brotli);
  }
}

TEST(PageFiles, StoreDecodesEachStreamOnceAndKeepsTheStoredBytes) {
  PageTable t = fixture_page_table();
  PageStore store(t);
  const PageEntry* js = find_page_entry(t, "/assets/app.js");
  const PageEntry* blob = find_page_entry(t, "/blob");
  ASSERT_TRUE(js && blob);
  const PageStream& s = t.streams[js->stream];
  EXPECT_EQ(store.compressed(*js).data(), reinterpret_cast<const char*>(s.data));
  EXPECT_EQ(store.compressed(*js).size(), s.size);

  auto first = store.decoded(*js);
  auto second = store.decoded(*js);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->data(), second->data());  // the same kept bytes, not a new decode
  EXPECT_EQ(*first, *brotli_decode(s));

  EXPECT_EQ(store.media_type(*js), "text/javascript");
  // No extension: the content decides, as for a single request.
  EXPECT_EQ(store.media_type(*blob),
            media_type_for("/blob", *brotli_decode(t.streams[blob->stream])));
}

}  // namespace
