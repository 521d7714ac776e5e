#include "activities/serializers/periodical_graph_serializer.h"

#include <cstdint>

namespace vk::activities {

void PeriodicalGraphSerializer::write(rest::JsonWriter& w, const Slot& slot) {
  w.begin_object();
  w.key("index").value(slot.index);
  w.key("value").value(static_cast<std::int64_t>(slot.value));
  w.end_object();
}

void PeriodicalGraphSerializer::write_all(rest::JsonWriter& w, const std::vector<Slot>& slots) {
  w.begin_array();
  for (const Slot& s : slots) write(w, s);
  w.end_array();
}

}  // namespace vk::activities
