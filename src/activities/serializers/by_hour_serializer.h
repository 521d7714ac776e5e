// ByHourSerializer: [{"hour": "00", "duration": 0}, ... "23"].
#pragma once

#include <string>

#include "activities/modules/hour_totals.h"

namespace vk::activities {

class ByHourSerializer {
 public:
  static std::string to_json(const HourBuckets& buckets);
};

}  // namespace vk::activities
