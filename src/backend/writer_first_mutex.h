// A shared mutex that lets a waiting exclusive owner in before any shared
// owner that comes after it. The C library's shared mutex prefers readers: a
// steady stream of overlapping reads would keep a writer out for as long as
// the stream lasts.
//
// Meets the standard SharedMutex requirements (use it with std::unique_lock
// and std::shared_lock). Not recursive: a thread holding it in either mode
// must not lock it again, or it may wait for itself. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vk::backend {

class WriterFirstMutex {
 public:
  WriterFirstMutex() = default;
  WriterFirstMutex(const WriterFirstMutex&) = delete;
  WriterFirstMutex& operator=(const WriterFirstMutex&) = delete;

  // Waits for every owner to leave; shared owners arriving meanwhile wait.
  void lock();
  bool try_lock();
  void unlock();

  // Waits while an exclusive owner holds the mutex or waits for it.
  void lock_shared();
  // Fails while an exclusive owner holds the mutex or waits for it.
  bool try_lock_shared();
  void unlock_shared();

 private:
  std::mutex state_;
  std::condition_variable changed_;
  // All three guarded by state_.
  std::size_t readers_ = 0;
  std::size_t writers_waiting_ = 0;
  bool writer_ = false;
};

}  // namespace vk::backend
