// The window used longest during an audio stretch.
#pragma once

#include <optional>

#include "activities/storage/activity_rows.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

// Among the window records that start within [start, end] (records that began
// earlier are not counted; those taken count whole), blank periods left out:
// the (app, title) pair with the largest summed duration. On a tie, the pair
// whose first record in the stretch started earliest. Nothing when no record
// is left.
std::optional<AppTitle> getLongestDurationInfo(db::Connection& db, Instant start, Instant end);

}  // namespace vk::activities
