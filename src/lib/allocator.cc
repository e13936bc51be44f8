#include "lib/allocator.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

size_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long size = 0, resident = 0;
  int read = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return read == 2 ? resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// Only the resident size is read between trims: glibc's own statistics
// walk every free chunk under the arenas' locks, which a heap of millions
// of rows makes slow for every thread that allocates meanwhile.
std::mutex trim_mutex;
size_t baseline = 0;  // the least resident size seen, or that after a trim
size_t last = 0;      // resident bytes at the previous check
// A trim that gave little back (the memory is still in use: replies being
// sent to slow readers) is tried again after 2, then every 4 checks: a
// trim walks the whole heap, holding up the threads that allocate.
int skip = 0;
int backoff = 1;

}  // namespace

bool trim_idle_heap() {
  std::lock_guard<std::mutex> lock(trim_mutex);
  size_t now = resident_bytes();
  if (baseline == 0 || now < baseline) baseline = now;
  // Grown past the baseline and no longer growing: the large replies are
  // done with, or still being sent.
  bool due = now > baseline + kIdleHeapBytes && last != 0 && now <= last;
  last = now;
  if (!due) return false;
  if (skip > 0) {
    --skip;
    return false;
  }
  malloc_trim(0);
  size_t after = resident_bytes();
  last = after;
  if (now > after + kIdleHeapBytes) {
    baseline = std::min(baseline, after);
    backoff = 1;
    return true;
  }
  backoff = std::min(backoff * 2, 4);
  skip = backoff;
  return false;
}

void tune_allocator() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // The heap grows in steps of 16 MiB: a list of a million rows asks the
  // system for memory tens of times, not tens of thousands.
  mallopt(M_TOP_PAD, 16 << 20);
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        trim_idle_heap();
      }
    }).detach();
  });
}
