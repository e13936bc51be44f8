#include "lib/allocator.h"

#include <malloc.h>
#include <unistd.h>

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

// Resident memory beyond what the allocator has handed out.
size_t unused_resident() {
  struct mallinfo2 info = mallinfo2();
  size_t in_use = info.uordblks + info.hblkhd;
  size_t resident = resident_bytes();
  return resident > in_use ? resident - in_use : 0;
}

std::mutex trim_mutex;
size_t baseline = 0;  // unused resident memory after the last trim
bool grown_before = false;
bool measured = false;

}  // namespace

bool trim_idle_heap() {
  std::lock_guard<std::mutex> lock(trim_mutex);
  size_t unused = unused_resident();
  if (!measured || unused < baseline) {
    baseline = unused;
    measured = true;
  }
  bool grown = unused > baseline + kIdleHeapBytes;
  bool trim = grown && grown_before;
  grown_before = grown && !trim;
  if (trim) {
    malloc_trim(0);
    baseline = unused_resident();
  }
  return trim;
}

void tune_allocator() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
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
