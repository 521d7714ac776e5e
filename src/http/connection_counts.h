// How many connections a server holds open, in all and per client address,
// against its limits: a connection is counted from its acceptance to its
// close, on the loop or on a worker.
//
// Thread rule: safe from any thread; one lock guards the counts.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace vk::http {

class ConnectionCounts {
 public:
  // `per_address` 0: no limit per address. `on_room` is called (on the
  // closing thread) when a close makes room below `total` again.
  ConnectionCounts(std::size_t total, std::size_t per_address, std::function<void()> on_room);

  // Counts a connection of `address` when both limits allow it.
  bool open(const std::string& address);
  // A connection counted by open() is closed.
  void closed(const std::string& address);
  // Whether no connection more may be opened in all.
  bool full() const;

 private:
  const std::size_t total_;
  const std::size_t per_address_limit_;
  const std::function<void()> on_room_;
  mutable std::mutex mu_;
  std::size_t open_ = 0;                            // guarded by mu_
  std::map<std::string, std::size_t> per_address_;  // guarded by mu_
};

}  // namespace vk::http
