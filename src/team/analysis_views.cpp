#include "team/analysis_views.h"

#include "activities/serializers/activity_serializer.h"
#include "activities/viewset/merged_event_view.h"
#include "activities/viewset/periodical_graph_view.h"
#include "activities/viewset/total_event_time_by_hour.h"
#include "rest/pagination.h"
#include "rest/query_params.h"

namespace vk::team {
namespace {

using activities::ActivityRecord;
using activities::ActivityStore;

std::string records_json(const std::vector<ActivityRecord>& records) {
  rest::JsonWriter w;
  w.reserve(records.size() * 200 + 16);
  w.begin_array();
  for (const auto& r : records) activities::ActivitySerializer::write_record(w, r);
  w.end_array();
  return w.take();
}

class TimePeriodView : public rest::ApiView {
 public:
  explicit TimePeriodView(UserRows& rows) : rows_(rows) {}

 protected:
  rest::Response get(rest::RequestContext& ctx) override {
    const TimeRange range = rest::required_range(ctx);
    return rest::Response::json_text(200, records_json(rows_.window_page(range, std::nullopt)));
  }
  UserRows& rows_;
};

class PaginatedEventView : public TimePeriodView {
 public:
  using TimePeriodView::TimePeriodView;

 protected:
  rest::Response get(rest::RequestContext& ctx) override {
    const TimeRange range = rest::required_range(ctx);
    auto page = rest::StandardResultsSetPagination::paginate(ctx, rows_.count_window_rows(range));
    auto records = rows_.window_page(range, activities::RowPage{page.limit, page.offset});
    return rest::StandardResultsSetPagination::respond(ctx, page, records_json(records));
  }
};

class TotalEventTimeByHour : public activities::TotalEventTimeByHour {
 public:
  explicit TotalEventTimeByHour(UserRows& rows) : rows_(rows) {}

 protected:
  rest::Response get(rest::RequestContext& ctx) override { return answer(ctx, rows_); }
  UserRows& rows_;
};

class MergedEventView : public activities::MergedEventView {
 public:
  explicit MergedEventView(UserRows& rows) : rows_(rows) {}

 protected:
  ActivityStore& activity_store(rest::RequestContext&) override { return rows_; }
  UserRows& rows_;
};

class PeriodicalGraphView : public activities::TotalEventTimeForPeriodicalGraph {
 public:
  explicit PeriodicalGraphView(UserRows& rows) : rows_(rows) {}

 protected:
  ActivityStore& activity_store(rest::RequestContext&) override { return rows_; }
  UserRows& rows_;
};

}  // namespace

std::vector<std::pair<std::string, AnalysisEndpoint>> analysis_routes() {
  return {
      {"api/Activity/time_period/",
       [](rest::RequestContext& ctx, UserRows& rows) { return TimePeriodView(rows).handle(ctx); }},
      {"api/Activity/paginated_event/",
       [](rest::RequestContext& ctx, UserRows& rows) {
         return PaginatedEventView(rows).handle(ctx);
       }},
      {"api/Activity/total_event_time_by_hour/",
       [](rest::RequestContext& ctx, UserRows& rows) {
         return TotalEventTimeByHour(rows).handle(ctx);
       }},
      {"api/Activity/total_event_time_for_periodical/",
       [](rest::RequestContext& ctx, UserRows& rows) {
         return PeriodicalGraphView(rows).handle(ctx);
       }},
      {"api/Activity/merged_event/",
       [](rest::RequestContext& ctx, UserRows& rows) { return MergedEventView(rows).handle(ctx); }},
  };
}

}  // namespace vk::team
