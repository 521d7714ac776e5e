#include "team/login_limiter.h"

namespace vk::team {
namespace {

constexpr std::size_t kSweepAt = 10000;

}  // namespace

void LoginLimiter::forget_old(Times& t, Clock::time_point now) const {
  while (!t.empty() && now - t.front() >= limits_.window) t.pop_front();
}

bool LoginLimiter::allowed(const std::string& user, const std::string& address,
                           Clock::time_point now) {
  std::lock_guard lock(mu_);
  auto u = by_user_.find(user);
  if (u != by_user_.end()) {
    forget_old(u->second, now);
    if (static_cast<int>(u->second.size()) >= limits_.per_user) return false;
  }
  auto a = by_address_.find(address);
  if (a != by_address_.end()) {
    forget_old(a->second, now);
    if (static_cast<int>(a->second.size()) >= limits_.per_address) return false;
  }
  return true;
}

void LoginLimiter::failed(const std::string& user, const std::string& address,
                          Clock::time_point now) {
  std::lock_guard lock(mu_);
  // Names that do not exist count too: the maps drop what has aged as they grow.
  for (auto* map : {&by_user_, &by_address_}) {
    if (map->size() < kSweepAt) continue;
    for (auto it = map->begin(); it != map->end();) {
      forget_old(it->second, now);
      it = it->second.empty() ? map->erase(it) : std::next(it);
    }
  }
  by_user_[user].push_back(now);
  by_address_[address].push_back(now);
}

void LoginLimiter::succeeded(const std::string& user) {
  std::lock_guard lock(mu_);
  by_user_.erase(user);
}

}  // namespace vk::team
