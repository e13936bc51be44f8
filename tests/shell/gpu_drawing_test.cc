// The choice between GPU and software drawing, read off a DRM folder.
#include "shell/gpu_drawing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

// Whether `dri` counts for an account other than root: root opens every
// node whatever its mode, so as root the check runs in a child that has
// dropped to the unprivileged "nobody" ids (65534).
bool counts_for_an_ordinary_account(const std::filesystem::path& dri) {
  if (geteuid() != 0) return has_gpu_render_node(dri);
  pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    _exit(has_gpu_render_node(dri) ? 1 : 0);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "could not drop to another account";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(GpuDrawing, ARenderNodeThisAccountCannotOpenDoesNotCount) {
  TempDir dri;
  // The folder open to all, so only the node's own mode decides.
  ASSERT_EQ(chmod(dri.path().c_str(), 0755), 0);
  const std::filesystem::path node = dri.path() / "renderD128";
  std::ofstream(node).put('\0');
  ASSERT_EQ(chmod(node.c_str(), 0666), 0);
  EXPECT_TRUE(counts_for_an_ordinary_account(dri.path()));
  ASSERT_EQ(chmod(node.c_str(), 0), 0);
  EXPECT_FALSE(counts_for_an_ordinary_account(dri.path()));
  // Readable but not writable is not enough either: drawing writes to it.
  ASSERT_EQ(chmod(node.c_str(), 0444), 0);
  EXPECT_FALSE(counts_for_an_ordinary_account(dri.path()));
}

}  // namespace
