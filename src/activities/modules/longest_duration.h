// The window used longest during an audio stretch, and the fields the server
// fills in of an audio record a watcher sends.
#pragma once

#include <optional>

#include "activities/storage/activity_store.h"
#include "common/datetime.h"
#include "common/json.h"

namespace vk::activities {

// Among the window records that start within [start, end] (records that began
// earlier are not counted; those taken count whole), blank periods left out:
// the (app, title) pair with the largest summed duration. On a tie, the pair
// whose first record in the stretch started earliest. Nothing when no record
// is left.
std::optional<AppTitle> getLongestDurationInfo(ActivityStore& store, Instant start, Instant end);

// Completes an audio record as sent by a watcher: the longest window of its
// stretch (getLongestDurationInfo on `store`; null when there is none) and
// no name of the user's own yet. Throws std::runtime_error when the record is not an object, or its
// start_time or end_time is missing or not a sending time.
void complete_sent_audio(ActivityStore& store, Json& record);

}  // namespace vk::activities
