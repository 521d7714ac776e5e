// The locks that let requests run side by side without changing what any of
// them sees: reads run together, each on a snapshot of its own; writes run
// one at a time; a request that rewrites the database wholesale runs alone.
//
//   RequestGate gate;
//   auto pass = gate.enter(rest::DbAccess::kWrite);  // blocks until admitted
//   ... run the request ...                          // pass released at scope end
//
// Lock order: the shared gate before the writer lock, always; nothing else is
// held while waiting for either. Thread rule: enter() and writer() may be
// called from any thread; a Pass belongs to the thread that entered.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "backend/writer_first_mutex.h"
#include "rest/db_access.h"

namespace vk::backend {

class RequestGate {
 public:
  // What one admitted request holds until it is dropped.
  class Pass {
   public:
    Pass(Pass&&) = default;
    Pass& operator=(Pass&&) = default;

   private:
    friend class RequestGate;
    Pass() = default;
    std::shared_lock<WriterFirstMutex> beside_others_;
    std::unique_lock<WriterFirstMutex> alone_;
    std::unique_lock<std::mutex> writer_;
  };

  RequestGate() = default;
  RequestGate(const RequestGate&) = delete;
  RequestGate& operator=(const RequestGate&) = delete;

  // Waits until a request of `access` may run: kRead and kReadThenWrite
  // while no kExclusive request runs or waits; kWrite also while no other
  // writer runs; kExclusive while no request at all does. A kExclusive
  // request that waits is let in before any request that comes after it, so
  // a steady stream of reads cannot keep it out.
  Pass enter(rest::DbAccess access);

  // The lock a kReadThenWrite request takes for its write.
  std::mutex& writer() { return writer_; }

 private:
  // Held shared by every request and exclusively by a kExclusive one.
  WriterFirstMutex requests_;
  // Held by the one request that writes (kWrite for its whole run,
  // kReadThenWrite for its write).
  std::mutex writer_;
};

}  // namespace vk::backend
