// The window used longest during an audio stretch.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

struct AppTitle {
  std::string app;
  std::string title;
};

// Among the window records that start within [start, end] (records that began
// earlier are not counted; those taken count whole), blank periods left out:
// the (app, title) pair with the largest summed duration. On a tie, the pair
// whose first record in the stretch started earliest. Nothing when no record
// is left. One grouped query.
std::optional<AppTitle> getLongestDurationInfo(db::Connection& db, Instant start, Instant end);

}  // namespace vk::activities
