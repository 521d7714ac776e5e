#include "http/connection_counts.h"

#include <utility>

namespace vk::http {

ConnectionCounts::ConnectionCounts(std::size_t total, std::size_t per_address,
                                   std::function<void()> on_room)
    : total_(total), per_address_limit_(per_address), on_room_(std::move(on_room)) {}

bool ConnectionCounts::open(const std::string& address) {
  std::lock_guard<std::mutex> lock(mu_);
  if (open_ >= total_) return false;
  if (per_address_limit_ > 0 && per_address_[address] >= per_address_limit_) return false;
  ++open_;
  ++per_address_[address];
  return true;
}

void ConnectionCounts::closed(const std::string& address) {
  bool was_full = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    was_full = open_ >= total_;
    --open_;
    auto it = per_address_.find(address);
    if (it != per_address_.end() && --it->second == 0) per_address_.erase(it);
  }
  if (was_full && on_room_) on_room_();
}

bool ConnectionCounts::full() const {
  std::lock_guard<std::mutex> lock(mu_);
  return open_ >= total_;
}

}  // namespace vk::http
