// The C library's heap, set up for a long-running process that now and then
// builds a very large answer on one of many threads.
//
// By default glibc gives busy threads arenas of their own (up to eight per
// core) and raises its mmap threshold after each large block is freed, so a
// single large answer leaves tens of MiB in the heap for good. Elsewhere these
// calls do nothing.
#pragma once

namespace vk::heap {

// Few arenas, and blocks of 1 MiB or more always mapped on their own (so that
// freeing them hands them back at once). Call at the start of main, before
// any other thread exists.
void configure();

// Hands the free memory of every arena back to the system. Costs a walk over
// the heap: call it after a large piece of work, not after every request.
// Thread-safe.
void release_free_memory();

}  // namespace vk::heap
