#include "activities/viewset/merged_event_view.h"

#include <stdexcept>

#include "activities/modules/activity_merge.h"
#include "activities/modules/query_params.h"
#include "activities/serializers/activity_serializer.h"
#include "rest/pagination.h"

namespace vk::activities {

void MergedEventView::evaluate_params(const rest::RequestContext& ctx) {
  const std::string merged = lower_param(ctx, "merged_item");
  app_merge = merged == "app";
  title_merge = merged == "title";
  need_merge = app_merge || title_merge;
  const std::string sorted = lower_param(ctx, "sorted_by");
  duration_sort = sorted == "duration";
  time_sort = sorted == "time";
  need_sort = duration_sort || time_sort;
  need_pagination = lower_param(ctx, "pagination") == "true";
}

RecordMembers MergedEventView::members_needed() const {
  return RecordMembers{.app = true, .title = !app_merge};
}

std::vector<ActivityRecord> MergedEventView::get_combined_queryset(rest::RequestContext& ctx) {
  start_datetime = optional_datetime_param(ctx, "start");
  end_datetime = optional_datetime_param(ctx, "end");
  const std::int64_t policy = integer_param(ctx, "show_policy", 0);
  return get_combined_activities(ctx.db(), start_datetime, end_datetime, policy, members_needed());
}

void MergedEventView::merge_and_sort(std::vector<ActivityRecord>& records) const {
  if (need_merge) records = merge_activity(records, app_merge ? MergeBy::kApp : MergeBy::kTitle);
  if (need_sort) sort_activity(records, duration_sort ? SortBy::kDuration : SortBy::kTime);
}

void MergedEventView::write_record(rest::JsonWriter& w, const ActivityRecord& r) const {
  FormattedActivitySerializer::write(w, r);
}

rest::Response MergedEventView::answer_items(
    const rest::RequestContext& ctx, size_t count,
    const std::function<void(rest::JsonWriter&, size_t)>& write_item) const {
  size_t first = 0, last = count;
  std::optional<rest::PageWindow> page;
  if (need_pagination) {
    page = rest::StandardResultsSetPagination::paginate(ctx, static_cast<std::int64_t>(count));
    first = std::min(count, static_cast<size_t>(page->offset));
    last = std::min(count, first + static_cast<size_t>(page->limit));
  }
  rest::JsonWriter w;
  w.reserve((last - first) * 160 + 16);
  w.begin_array();
  for (size_t i = first; i < last; ++i) write_item(w, i);
  w.end_array();
  if (page) return rest::StandardResultsSetPagination::respond(ctx, *page, w.str());
  return rest::Response::json_text(200, w.take());
}

rest::Response MergedEventView::answer(const rest::RequestContext& ctx,
                                       const std::vector<ActivityRecord>& records) const {
  return answer_items(ctx, records.size(),
                      [&](rest::JsonWriter& w, size_t i) { write_record(w, records[i]); });
}

rest::Response MergedEventView::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  auto records = get_combined_queryset(ctx);
  merge_and_sort(records);
  return answer(ctx, records);
}

namespace {

Instant fixed_offset_param(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text) throw std::runtime_error(std::string("query parameter '") + name + "' is missing");
  auto t = parse_sending(*text + "+09:00");
  if (!t) {
    throw std::runtime_error("time data '" + *text + "+09:00' does not match format " +
                             "'%Y-%m-%d %H:%M:%S.%f%z' (parameter '" + name + "')");
  }
  return *t;
}

}  // namespace

rest::Response CombinedActivitiesTestView::get(rest::RequestContext& ctx) {
  const Instant start = fixed_offset_param(ctx, "start");
  const Instant end = fixed_offset_param(ctx, "end");
  const std::int64_t policy = integer_param(ctx, "audio_policy", 0);
  auto records = get_combined_activities(ctx.db(), start, end, policy);
  rest::JsonWriter w;
  w.reserve(records.size() * 180 + 16);
  w.begin_array();
  for (const auto& r : records) ActivitySerializer::write_record(w, r);
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities
