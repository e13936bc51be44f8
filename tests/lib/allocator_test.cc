#include "lib/allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

size_t resident() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long size = 0, pages = 0;
  EXPECT_EQ(std::fscanf(f, "%lu %lu", &size, &pages), 2);
  std::fclose(f);
  return pages * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// About `bytes` in blocks of 4 KiB, written to, so they are resident.
std::vector<std::unique_ptr<char[]>> fill(size_t bytes) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t done = 0; done < bytes; done += 4096) {
    blocks.emplace_back(new char[4096]);
    std::memset(blocks.back().get(), 1, 4096);
  }
  return blocks;
}

}  // namespace

// A large reply's blocks freed in the middle of the heap (a live block
// above them keeps glibc from trimming them itself): they stay resident
// while the heap grows, and go back once it has stopped growing.
TEST(Allocator, FreedHeapGoesBackOnceTheHeapStopsGrowing) {
  // tune_allocator's settings, without its trimming thread.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  constexpr size_t kReply = size_t{128} << 20;
  trim_idle_heap();  // the baseline of this process
  trim_idle_heap();

  auto reply = fill(kReply);
  EXPECT_FALSE(trim_idle_heap());  // still growing: a listing under way
  std::unique_ptr<char[]> above(new char[4096]);
  reply.clear();
  size_t kept = resident();
  EXPECT_TRUE(trim_idle_heap());  // no longer growing
  EXPECT_LT(resident() + kReply / 2, kept);
  EXPECT_FALSE(trim_idle_heap());  // nothing new to give back
}

// Replies still being sent (slow readers) when the heap stops growing: the
// trim then gives nothing back, and once they are freed a later check
// does, within the next dozen.
TEST(Allocator, MemoryStillInUseIsTriedAgainOnceFreed) {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  constexpr size_t kReplies = size_t{128} << 20;
  trim_idle_heap();
  trim_idle_heap();

  auto sending = fill(kReplies);
  std::unique_ptr<char[]> above(new char[4096]);
  EXPECT_FALSE(trim_idle_heap());  // growing
  EXPECT_FALSE(trim_idle_heap());  // stopped, but all of it in use
  size_t held = resident();
  sending.clear();  // the readers are gone
  bool gave_back = false;
  for (int i = 0; i < 12 && !gave_back; ++i) gave_back = trim_idle_heap();
  EXPECT_TRUE(gave_back);
  EXPECT_LT(resident() + kReplies / 2, held);
}
