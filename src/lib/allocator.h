// Process-wide allocator settings, applied once at start-up.
#ifndef BROVAN_LIB_ALLOCATOR_H_
#define BROVAN_LIB_ALLOCATOR_H_

#include <cstddef>

// Listing replies allocate and free megabytes on every call. By default
// glibc hands such blocks back to the system at once and takes them again
// on the next call, page fault by page fault; keeping up to a few hundred
// megabytes of freed heap for reuse makes repeated listings several times
// faster. Once the large replies stop, what they left resident but unused
// goes back to the system (trim_idle_heap, once a second). Safe to call
// more than once.
void tune_allocator();

// Resident memory grown past what the process held after the last trim:
// past this, and no longer growing, it goes back.
inline constexpr size_t kIdleHeapBytes = size_t{32} << 20;

// One check of the trimmer: hands the free heap back once the resident
// size has grown by kIdleHeapBytes past the least seen and stopped growing
// since the previous check (a burst of listings keeps its heap while it
// lasts). Gives whether that gave back at least kIdleHeapBytes; a trim that
// gave less is tried again later, less and less often.
bool trim_idle_heap();

#endif  // BROVAN_LIB_ALLOCATOR_H_
