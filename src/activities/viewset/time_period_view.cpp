#include "activities/viewset/time_period_view.h"

#include "activities/modules/time_range.h"
#include "activities/serializers/activity_serializer.h"
#include "rest/pagination.h"

namespace vk::activities {
namespace {

std::string write_all(db::Statement& st) {
  ActivitySerializer serializer;
  rest::JsonWriter w;
  w.reserve(64 * 1024);
  w.begin_array();
  while (st.step()) serializer.write(w, st);
  w.end_array();
  return w.take();
}

}  // namespace

rest::Response TimePeriodView::get(rest::RequestContext& ctx) {
  WindowRecords records(required_range(ctx));
  auto st = records.select(ctx.db());
  return rest::Response::json_text(200, write_all(st));
}

rest::Response PaginatedEventView::get(rest::RequestContext& ctx) {
  WindowRecords records(required_range(ctx));
  auto page = rest::StandardResultsSetPagination::paginate(ctx, records.count(ctx.db()));
  auto st = records.select(ctx.db(), page.limit, page.offset);
  return rest::StandardResultsSetPagination::respond(ctx, page, write_all(st));
}

}  // namespace vk::activities
