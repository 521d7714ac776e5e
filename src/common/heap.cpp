#include "common/heap.h"

// Any C library header defines __GLIBC__ when it is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vk::heap {

#if defined(__GLIBC__)

namespace {
// Two arenas serve the server's request and connection threads and the
// watchers without lock contention worth measuring.
constexpr int kArenas = 2;
// Fixed values also stop glibc from raising the thresholds after each large
// free (its own rule let a year's analysis leave 70-120 MiB in the heap).
// Blocks from 32 MiB on (a year's records) are mapped on their own; smaller
// ones come from the arenas, which give back their free top only once it
// passes 8 MiB and grow 1 MiB beyond a request. With the 128 KiB default an
// analysis shrinks and regrows the heap all through its work: on a year of
// records that cost about 15% more CPU time than these values, and a 1 MiB
// mapping threshold no less. What stays after a large piece of work goes
// with release_free_memory().
constexpr int kMappedBlock = 32 * 1024 * 1024;
constexpr int kTrimThreshold = 8 * 1024 * 1024;
constexpr int kTopPad = 1024 * 1024;
}  // namespace

void configure() {
  mallopt(M_ARENA_MAX, kArenas);
  mallopt(M_MMAP_THRESHOLD, kMappedBlock);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_TOP_PAD, kTopPad);
}

void release_free_memory() { malloc_trim(0); }

#else

void configure() {}
void release_free_memory() {}

#endif

}  // namespace vk::heap
