// Writing to a client's socket without letting the client hold the writer:
// each wait for room may last io_timeout, the whole answer answer_deadline
// from its first byte, and a stopping server ends every wait at once.
//
// Thread rule: one thread at a time per writer; `stopping` may be read from
// any thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

namespace vk::http {

struct WriteLimits {
  std::chrono::milliseconds io_timeout{5000};
  std::chrono::milliseconds answer_deadline{120000};
};

// The sink an answer is written to; a socket's, or a string's in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `bytes`; false when the client is gone or too slow, after
  // which nothing more is written.
  virtual bool write(std::string_view bytes) = 0;
};

class SocketWriter final : public ByteSink {
 public:
  SocketWriter(int fd, WriteLimits limits, std::function<bool()> stopping);
  bool write(std::string_view bytes) override;

 private:
  bool wait_for_room();
  int fd_;
  WriteLimits limits_;
  std::function<bool()> stopping_;
  std::optional<std::chrono::steady_clock::time_point> until_;
  bool broken_ = false;
};

}  // namespace vk::http
