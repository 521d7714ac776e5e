// Window activity and audio activity combined into one time-ordered sequence.
//
// Audio policy of a request (`show_policy` of the endpoints):
//   0  window records only; audio rows are not read
//   1  audio in front of the windows
//   2  windows in front of the audio
//   any other value: each audio record by its own stored policy
// Stored policy of an audio record: 0 audio in front, 1 windows in front,
// 2 audio hidden; any other stored value (only a copied-in database can hold
// one) counts as hidden.
//
// The laying procedures are single merges over two lists in ascending start
// order: every step advances one of the two positions, so the work is linear.
// Pieces are cut by whole seconds; a span under one second gives no piece.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "activities/storage/activity_record.h"
#include "activities/storage/activity_rows.h"
#include "activities/storage/activity_store.h"
#include "activities/storage/window_cursor.h"
#include "common/datetime.h"
#include "common/sqlite.h"

namespace vk::activities {

// A copy of `source` starting at `start` lasting `seconds`; none when seconds
// is 0 or less.
std::optional<ActivityRecord> create_activity(const ActivityRecord& source, Instant start,
                                              std::int64_t seconds);

// Fronts are passed on whole; backs only where no front covers them, cut into
// pieces around the fronts. The lists are taken, not copied: records passed
// on whole are moved into the answer (a year's are half a million).
std::vector<ActivityRecord> combined_activities(std::vector<ActivityRecord> fronts,
                                                std::vector<ActivityRecord> backs);

// Each audio record laid by its own stored policy; the window records are
// taken as above.
std::vector<ActivityRecord> combine_individual_activities(
    std::vector<ActivityRecord> windows, const std::vector<ActivityRecord>& audio,
    const std::vector<std::int64_t>& policies);

// Takes each record of a combined sequence, in order.
using RecordSink = std::function<void(ActivityRecord&&)>;

// The combined sequence of `windows` (read from the start) and `audio` under
// an audio policy, record by record into `emit`: the same records in the same
// order as get_combined_activities, without a list of them all.
void for_each_combined(WindowCursor& windows, AudioRecords audio, std::int64_t policy,
                       const RecordSink& emit);

// The combined sequence of a range under an audio policy, from any store.
std::vector<ActivityRecord> get_combined_activities(ActivityStore& store,
                                                    std::optional<Instant> start,
                                                    std::optional<Instant> end, std::int64_t policy,
                                                    RecordMembers members = {});
// The same from the program's own database.
std::vector<ActivityRecord> get_combined_activities(db::Connection& db,
                                                    std::optional<Instant> start,
                                                    std::optional<Instant> end, std::int64_t policy,
                                                    RecordMembers members = {});

}  // namespace vk::activities
