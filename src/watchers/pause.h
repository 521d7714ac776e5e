// The pause of a watcher loop, passed in so that loops run in tests without
// sleeping. A real pause ends early when the run's stop flag is set.
// Also the user's pause of recording, as the watchers ask for it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "common/datetime.h"

namespace vk::watchers {

using Seconds = std::chrono::duration<double>;
using Pause = std::function<void(Seconds)>;

// The user's pause of recording: answers when the pause in force began, or
// nothing while recording is on. Asked once per poll; an empty function never
// pauses.
using PausedSince = std::function<std::optional<Instant>()>;

}  // namespace vk::watchers
