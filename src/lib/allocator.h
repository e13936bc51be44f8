// Process-wide allocator settings, applied once at start-up.
#ifndef BROVAN_LIB_ALLOCATOR_H_
#define BROVAN_LIB_ALLOCATOR_H_

// Listing replies allocate and free megabytes on every call. By default
// glibc hands such blocks back to the system at once and takes them again
// on the next call, page fault by page fault; keeping up to a few hundred
// megabytes of freed heap for reuse makes repeated listings several times
// faster. Safe to call more than once.
void tune_allocator();

#endif  // BROVAN_LIB_ALLOCATOR_H_
