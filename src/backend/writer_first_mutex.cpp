#include "backend/writer_first_mutex.h"

namespace vk::backend {

void WriterFirstMutex::lock() {
  std::unique_lock<std::mutex> l(state_);
  ++writers_waiting_;
  changed_.wait(l, [this] { return !writer_ && readers_ == 0; });
  --writers_waiting_;
  writer_ = true;
}

bool WriterFirstMutex::try_lock() {
  std::lock_guard<std::mutex> l(state_);
  if (writer_ || readers_ > 0) return false;
  writer_ = true;
  return true;
}

void WriterFirstMutex::unlock() {
  {
    std::lock_guard<std::mutex> l(state_);
    writer_ = false;
  }
  changed_.notify_all();
}

void WriterFirstMutex::lock_shared() {
  std::unique_lock<std::mutex> l(state_);
  changed_.wait(l, [this] { return !writer_ && writers_waiting_ == 0; });
  ++readers_;
}

bool WriterFirstMutex::try_lock_shared() {
  std::lock_guard<std::mutex> l(state_);
  if (writer_ || writers_waiting_ > 0) return false;
  ++readers_;
  return true;
}

void WriterFirstMutex::unlock_shared() {
  bool last = false;
  {
    std::lock_guard<std::mutex> l(state_);
    last = --readers_ == 0;
  }
  // Only an exclusive owner waits for the count to reach zero.
  if (last) changed_.notify_all();
}

}  // namespace vk::backend
