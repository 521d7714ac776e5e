// The pause of a watcher loop, passed in so that loops run in tests without
// sleeping. A real pause ends early when the run's stop flag is set.
#pragma once

#include <chrono>
#include <functional>

namespace vk::awatch {

using Seconds = std::chrono::duration<double>;
using Pause = std::function<void(Seconds)>;

}  // namespace vk::awatch
