#include "activities/viewset/activity_db_info_view.h"

#include "activities/records.h"
#include "activities/serializers/activity_db_info_serializer.h"
#include "common/sqlite.h"
#include "common/text.h"

namespace vk::activities {

rest::Response ActivityDbInfoView::get(rest::RequestContext& ctx) {
  const std::string table = text::ascii_lower(ctx.query("table").value_or(""));
  const char* name = table == "audio" ? kAudioActivityTable : kActivityTable;
  auto& db = ctx.db();
  ActivityDbInfo info;
  // min() and max() each read one end of the unique index on start_time.
  auto ends = db.prepare("SELECT (SELECT min(\"start_time\") FROM " + db::quote_ident(name) +
                         "), (SELECT max(\"start_time\") FROM " + db::quote_ident(name) +
                         "), (SELECT count(*) FROM " + db::quote_ident(name) + ")");
  ends.step();
  if (!ends.is_null(0)) info.start_time = parse_stored(ends.get_text_view(0));
  if (!ends.is_null(1)) info.end_time = parse_stored(ends.get_text_view(1));
  info.count = ends.get_int(2);
  return rest::Response::json_text(200, ActivityDbInfoSerializer::to_json(info));
}

}  // namespace vk::activities
