#include "activities/viewset/time_period_view.h"

#include "activities/serializers/activity_serializer.h"
#include "activities/storage/activity_rows.h"
#include "rest/pagination.h"
#include "rest/query_params.h"
#include "rest/row_stream.h"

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

const std::string& columns() {
  static const std::string list = ActivitySerializer().select_list();
  return list;
}

}  // namespace

rest::Response TimePeriodView::get(rest::RequestContext& ctx) {
  const TimeRange range = rest::required_range(ctx);
  return rest::stream_rows(
      ctx.paths().db(),
      [&](db::Connection& db) { return select_window_rows(db, columns(), range); },
      [serializer = ActivitySerializer()](rest::JsonWriter& w, const db::Statement& row) {
        serializer.write(w, row);
      });
}

rest::Response PaginatedEventView::get(rest::RequestContext& ctx) {
  const TimeRange range = rest::required_range(ctx);
  auto page = rest::StandardResultsSetPagination::paginate(ctx, count_window_rows(ctx.db(), range));
  auto st = select_window_rows(ctx.db(), columns(), range, RowPage{page.limit, page.offset});
  return rest::StandardResultsSetPagination::respond(ctx, page, write_all(st));
}

}  // namespace vk::activities
