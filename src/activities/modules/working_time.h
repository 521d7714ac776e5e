// The bars of the working-time chart.
//
// createWorkingTime: stretches of continuous work; a pause of more than three
//   minutes after the end noted for a stretch starts the next one. A
//   stretch ends where its last record ends.
// createDetailedWorkingTime: one bar per record, "app:title", coloured by the
//   model's answer.
#pragma once

#include <string>
#include <vector>

#include "activities/modules/perspective_model.h"
#include "activities/storage/activity_record.h"
#include "common/datetime.h"

namespace vk::activities {

struct WorkingTime {
  std::string title;
  std::string color;
  Instant start_time;
  Instant end_time;
};

std::vector<WorkingTime> createWorkingTime(const std::vector<ActivityRecord>& records);
std::vector<WorkingTime> createDetailedWorkingTime(const std::vector<ActivityRecord>& records,
                                                   CategorizeModel& model);

}  // namespace vk::activities
