// ActivityPredictorSerializer: the JSON of an ActivityPredictor record,
// {"id", "p_id", "name", "created_dtime", "data_start", "data_end",
//  "num_of_labels", "num_of_learning_data", "score", "using"}, date-times in
// ISO 8601 in the display zone or null.
#pragma once

#include <vector>

#include "ai/predictor_records.h"
#include "common/json.h"

namespace vk::ai {

class ActivityPredictorSerializer {
 public:
  static Json to_json(const ActivityPredictorRecord& record);
  static Json to_json(const std::vector<ActivityPredictorRecord>& records);
};

}  // namespace vk::ai
