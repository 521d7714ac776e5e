#include "activities/viewset/activity_db_info_view.h"

#include "activities/serializers/activity_db_info_serializer.h"
#include "activities/storage/activity_rows.h"
#include "rest/query_params.h"

namespace vk::activities {

rest::Response ActivityDbInfoView::get(rest::RequestContext& ctx) {
  const bool audio = rest::lower_param(ctx, "table") == "audio";
  const RowsExtent extent =
      rows_extent(ctx.db(), audio ? ActivityTable::kAudio : ActivityTable::kWindow);
  ActivityDbInfo info;
  info.start_time = extent.first_start;
  info.end_time = extent.last_start;
  info.count = extent.count;
  return rest::Response::json_text(200, ActivityDbInfoSerializer::to_json(info));
}

}  // namespace vk::activities
