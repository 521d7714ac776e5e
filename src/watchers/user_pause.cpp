#include "watchers/user_pause.h"

#include "common/recording_pause.h"

namespace vk::watchers {

PausedSince user_pause(std::filesystem::path file, const Clock& clock) {
  return [file = std::move(file), &clock]() -> std::optional<Instant> {
    if (auto pause = read_pause(file, clock.now())) return pause->since;
    return std::nullopt;
  };
}

}  // namespace vk::watchers
