// The slots of a period graph: [{"index": label, "value": whole number}], the
// fraction of each value cut off.
#pragma once

#include <vector>

#include "activities/modules/period_index.h"
#include "rest/json_writer.h"

namespace vk::activities {

class PeriodicalGraphSerializer {
 public:
  static void write(rest::JsonWriter& w, const Slot& slot);
  static void write_all(rest::JsonWriter& w, const std::vector<Slot>& slots);
};

}  // namespace vk::activities
