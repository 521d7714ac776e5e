#include "team/login_limiter.h"

#include <algorithm>
#include <cstdint>

namespace vk::team {
namespace {

constexpr std::size_t kSweepAt = 10000;

std::string pair_key(const std::string& user, const std::string& address) {
  return user + '\0' + address;
}

std::chrono::seconds at_least_a_second(LoginLimiter::Clock::duration d) {
  return std::max(std::chrono::seconds(1), std::chrono::ceil<std::chrono::seconds>(d));
}

}  // namespace

void LoginLimiter::forget_old(Times& t, Clock::time_point now) const {
  while (!t.empty() && now - t.front() >= limits_.window) t.pop_front();
}

std::optional<std::chrono::seconds> LoginLimiter::full(Times& t, int limit,
                                                       Clock::time_point now) const {
  forget_old(t, now);
  if (static_cast<int>(t.size()) < limit) return std::nullopt;
  return at_least_a_second(t.front() + limits_.window - now);
}

std::optional<std::chrono::seconds> LoginLimiter::refused(const std::string& user,
                                                          const std::string& address,
                                                          Clock::time_point now) {
  std::lock_guard lock(mu_);
  if (auto it = by_pair_.find(pair_key(user, address)); it != by_pair_.end()) {
    if (auto wait = full(it->second, limits_.per_pair, now)) return wait;
  }
  if (auto it = by_address_.find(address); it != by_address_.end()) {
    if (auto wait = full(it->second, limits_.per_address, now)) return wait;
  }
  if (auto it = by_name_.find(user); it != by_name_.end()) {
    Times& t = it->second;
    forget_old(t, now);
    const int beyond = static_cast<int>(t.size()) - limits_.name_free;
    if (beyond >= 0) {
      const auto delay = std::min<std::chrono::seconds>(
          limits_.name_delay_max, std::chrono::seconds(std::int64_t{1} << std::min(beyond, 16)));
      if (now - t.back() < delay) return at_least_a_second(t.back() + delay - now);
    }
  }
  return std::nullopt;
}

void LoginLimiter::failed(const std::string& user, const std::string& address,
                          Clock::time_point now) {
  std::lock_guard lock(mu_);
  // Names that do not exist count too: the maps drop what has aged as they grow.
  for (auto* map : {&by_pair_, &by_address_, &by_name_}) {
    if (map->size() < kSweepAt) continue;
    for (auto it = map->begin(); it != map->end();) {
      forget_old(it->second, now);
      it = it->second.empty() ? map->erase(it) : std::next(it);
    }
  }
  by_pair_[pair_key(user, address)].push_back(now);
  by_address_[address].push_back(now);
  by_name_[user].push_back(now);
}

void LoginLimiter::succeeded(const std::string& user, const std::string& address) {
  std::lock_guard lock(mu_);
  by_name_.erase(user);
  by_pair_.erase(pair_key(user, address));
}

}  // namespace vk::team
