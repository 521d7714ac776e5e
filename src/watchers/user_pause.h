// The user's pause of recording as the watchers see it: read from the pause
// file of the data directory at every poll, so that a pause set by the tray or
// the dashboard, or one still running when the program started, holds within
// one poll and ends by itself at its deadline.
#pragma once

#include <filesystem>

#include "common/clock.h"
#include "watchers/pause.h"

namespace vk::watchers {

// Answers the start of the pause in force in `file` at `clock`'s now.
// `clock` must outlive the answer.
PausedSince user_pause(std::filesystem::path file, const Clock& clock);

}  // namespace vk::watchers
