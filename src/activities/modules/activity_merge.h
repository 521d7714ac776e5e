// Merging and sorting a sequence of activity records.
#pragma once

#include <vector>

#include "activities/storage/activity_record.h"

namespace vk::activities {

enum class MergeBy { kApp, kTitle };

// One record per application (kApp) or per application and title (kTitle),
// groups in the order of first occurrence, the titles of one application
// together after it. A merged record has no start time; its duration and
// input counts are the group's sums (counts start at 0 and 0.0, records
// without counts add their duration only); its title is absent when merging
// by application.
std::vector<ActivityRecord> merge_activity(const std::vector<ActivityRecord>& records, MergeBy by);

// A record with zero duration and zero input counts (0 and 0.0), every other
// member absent: the start of a sum.
ActivityRecord zero_sum();
// Adds the duration and the input counts `r` carries to `sum`.
void add_to_sum(ActivityRecord& sum, const ActivityRecord& r);

enum class SortBy { kDuration, kTime };

// Stable: kDuration largest first, kTime latest start first. Records without
// a start time keep their order under kTime.
void sort_activity(std::vector<ActivityRecord>& records, SortBy by);

}  // namespace vk::activities
