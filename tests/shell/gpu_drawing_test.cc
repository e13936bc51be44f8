// The choice between GPU and software drawing, read off a DRM folder.
#include "shell/gpu_drawing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace {

TEST(GpuDrawing, OnlyAnOpenableRenderNodeCounts) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool expected;
  };
  const Case cases[] = {
      {"no DRM devices at all", {}, false},
      {"a display card without a render node", {"card0", "by-path"}, false},
      {"a render node", {"card0", "renderD128"}, true},
      {"a second card's render node only", {"card1", "renderD129"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dri;
    for (const std::string& f : c.files) std::ofstream(dri.path() / f).put('\0');
    EXPECT_EQ(has_gpu_render_node(dri.path()), c.expected);
  }
  EXPECT_FALSE(has_gpu_render_node("/nonexistent/dri"));
}

TEST(GpuDrawing, ARenderNodeThisAccountCannotOpenDoesNotCount) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens every node";
  TempDir dri;
  std::ofstream(dri.path() / "renderD128").put('\0');
  ASSERT_EQ(chmod((dri.path() / "renderD128").c_str(), 0), 0);
  EXPECT_FALSE(has_gpu_render_node(dri.path()));
}

}  // namespace
