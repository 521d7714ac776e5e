// ClientInfo: the process id a watcher last reported, kept in memory for the
// life of the server process. One per process, created on first use (the
// language's static initialisation is the lock); setPid and pid are
// thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace vk::activities {

class ClientInfo {
 public:
  static ClientInfo& instance();
  void setPid(std::int64_t pid);
  std::optional<std::int64_t> pid() const;

 private:
  ClientInfo() = default;
  mutable std::mutex mu_;
  std::optional<std::int64_t> pid_;  // guarded by mu_
};

}  // namespace vk::activities
