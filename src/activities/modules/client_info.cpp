#include "activities/modules/client_info.h"

namespace vk::activities {

ClientInfo& ClientInfo::instance() {
  static ClientInfo info;
  return info;
}

void ClientInfo::setPid(std::int64_t pid) {
  std::lock_guard lock(mu_);
  pid_ = pid;
}

std::optional<std::int64_t> ClientInfo::pid() const {
  std::lock_guard lock(mu_);
  return pid_;
}

}  // namespace vk::activities
