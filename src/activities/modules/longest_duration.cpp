#include "activities/modules/longest_duration.h"

namespace vk::activities {

std::optional<AppTitle> getLongestDurationInfo(db::Connection& db, Instant start, Instant end) {
  auto st = db.prepare(
      "SELECT \"app\", \"title\" FROM \"activities_activity\" "
      "WHERE \"start_time\" BETWEEN ?1 AND ?2 AND \"title\" <> 'blank' "
      "GROUP BY \"app\", \"title\" ORDER BY sum(\"duration\") DESC, min(\"start_time\") ASC "
      "LIMIT 1");
  st.bind(1, format_stored(start)).bind(2, format_stored(end));
  if (!st.step()) return std::nullopt;
  return AppTitle{st.get_text(0), st.get_text(1)};
}

}  // namespace vk::activities
