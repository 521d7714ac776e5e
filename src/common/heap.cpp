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
// A fixed threshold also stops glibc from raising it after each large free
// (its own rule left 45-90 MiB in the heap after a year's analysis). A
// 32 MiB threshold, with or without larger trim and top-pad limits, took no
// less CPU time on a year of records in repeated paired runs, and kept about
// 10 MiB more after an analysis answered without streaming.
constexpr int kMappedBlock = 1024 * 1024;
}  // namespace

void configure() {
  mallopt(M_ARENA_MAX, kArenas);
  mallopt(M_MMAP_THRESHOLD, kMappedBlock);
}

void release_free_memory() { malloc_trim(0); }

#else

void configure() {}
void release_free_memory() {}

#endif

}  // namespace vk::heap
