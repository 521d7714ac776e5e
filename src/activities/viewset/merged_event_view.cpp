#include "activities/viewset/merged_event_view.h"

#include "activities/modules/activity_merge.h"
#include "activities/serializers/activity_serializer.h"
#include "rest/pagination.h"
#include "rest/query_params.h"

namespace vk::activities {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;

// The records of an answer and their writer, written piece after piece.
struct RecordStream {
  std::vector<ActivityRecord> records;
  MergedEventView::RecordWriter write;
  rest::JsonWriter w;
  size_t next = 0;
  bool finished = false;

  // Writes records until the piece is full or the array closed.
  void fill() {
    while (next < records.size() && w.str().size() < kPieceBytes) {
      write(w, next, records[next]);
      ++next;
    }
    if (next == records.size() && !finished) {
      w.end_array();
      finished = true;
    }
  }
};

rest::Response stream_records(std::vector<ActivityRecord> records,
                              MergedEventView::RecordWriter write) {
  auto s = std::make_shared<RecordStream>();
  s->records = std::move(records);
  s->write = std::move(write);
  s->w.reserve(kPieceBytes + kPieceBytes / 4);
  s->w.begin_array();
  s->fill();
  if (s->finished) return rest::Response::json_text(200, s->w.take());
  return rest::Response::json_stream(200, [s = std::move(s)](const rest::BodySink& sink) mutable {
    const std::shared_ptr<RecordStream> own = std::move(s);
    if (!own) return false;
    // The records and their writer go before the producer returns (copies of
    // it may live on), so that the heap trimmed after it is free of them.
    struct Release {
      RecordStream& s;
      ~Release() {
        std::vector<ActivityRecord>().swap(s.records);
        s.write = nullptr;
      }
    } release{*own};
    for (;;) {
      if (!sink(own->w.str())) return false;
      if (own->finished) return true;
      own->w.clear_text();
      own->fill();
    }
  });
}

// A combined sequence written as it is combined.
struct CombinedStream {
  std::unique_ptr<WindowCursor> windows;
  AudioRecords audio;
  std::int64_t policy = 0;
  MergedEventView::RecordWriter write;
};

// Thrown out of the combination when the client has gone.
struct ClientGone {};

rest::Response stream_combination(std::shared_ptr<CombinedStream> stream) {
  return rest::Response::json_stream(200, [s = std::move(stream)](
                                              const rest::BodySink& sink) mutable {
    const std::shared_ptr<CombinedStream> own = std::move(s);
    if (!own) return false;
    // The cursor's connection and the records go before the producer returns
    // (copies of it may live on).
    struct Release {
      CombinedStream& s;
      ~Release() {
        s.windows.reset();
        s.audio = AudioRecords{};
        s.write = nullptr;
      }
    } release{*own};
    rest::JsonWriter w;
    w.reserve(kPieceBytes + kPieceBytes / 4);
    w.begin_array();
    size_t i = 0;
    try {
      for_each_combined(*own->windows, std::move(own->audio), own->policy, [&](ActivityRecord&& r) {
        own->write(w, i++, r);
        if (w.str().size() < kPieceBytes) return;
        if (!sink(w.str())) throw ClientGone{};
        w.clear_text();
      });
    } catch (const ClientGone&) {
      return false;
    }
    w.end_array();
    return sink(w.str());
  });
}

}  // namespace

void MergedEventView::evaluate_params(const rest::RequestContext& ctx) {
  const std::string merged = rest::lower_param(ctx, "merged_item");
  app_merge = merged == "app";
  title_merge = merged == "title";
  need_merge = app_merge || title_merge;
  const std::string sorted = rest::lower_param(ctx, "sorted_by");
  duration_sort = sorted == "duration";
  time_sort = sorted == "time";
  need_sort = duration_sort || time_sort;
  need_pagination = rest::lower_param(ctx, "pagination") == "true";
}

RecordMembers MergedEventView::members_needed() const {
  return RecordMembers{.app = true, .title = !app_merge};
}

ActivityStore& MergedEventView::activity_store(rest::RequestContext& ctx) {
  if (!own_store_) own_store_ = std::make_unique<SqliteActivityStore>(ctx.db(), ctx.paths().db());
  return *own_store_;
}

std::vector<ActivityRecord> MergedEventView::get_combined_queryset(rest::RequestContext& ctx) {
  start_datetime = rest::datetime_param(ctx, "start", rest::EmptyValue::kAbsent);
  end_datetime = rest::datetime_param(ctx, "end", rest::EmptyValue::kAbsent);
  const std::int64_t policy = rest::integer_param(ctx, "show_policy", 0);
  return get_combined_activities(activity_store(ctx), start_datetime, end_datetime, policy,
                                 members_needed());
}

std::optional<rest::Response> MergedEventView::stream_combined(rest::RequestContext& ctx) {
  start_datetime = rest::datetime_param(ctx, "start", rest::EmptyValue::kAbsent);
  end_datetime = rest::datetime_param(ctx, "end", rest::EmptyValue::kAbsent);
  const std::int64_t policy = rest::integer_param(ctx, "show_policy", 0);
  ActivityStore& store = activity_store(ctx);
  auto s = std::make_shared<CombinedStream>();
  s->windows = store.window_cursor(start_datetime, end_datetime, members_needed());
  if (!s->windows) return std::nullopt;
  s->policy = policy;
  if (policy != 0) s->audio = store.audio_records(start_datetime, end_datetime, members_needed());
  s->write = streamed_writer([&](const RecordSink& each) {
    for_each_combined(*s->windows, s->audio, policy, each);
    s->windows->rewind();
  });
  return stream_combination(std::move(s));
}

MergedEventView::RecordWriter MergedEventView::streamed_writer(
    const std::function<void(const RecordSink&)>&) {
  return record_writer({});
}

void MergedEventView::merge_and_sort(std::vector<ActivityRecord>& records) const {
  if (need_merge) records = merge_activity(records, app_merge ? MergeBy::kApp : MergeBy::kTitle);
  if (need_sort) sort_activity(records, duration_sort ? SortBy::kDuration : SortBy::kTime);
}

MergedEventView::RecordWriter MergedEventView::record_writer(const std::vector<ActivityRecord>&) {
  return [](rest::JsonWriter& w, size_t, const ActivityRecord& r) {
    FormattedActivitySerializer::write(w, r);
  };
}

rest::Response MergedEventView::answer_items(
    const rest::RequestContext& ctx, size_t count,
    const std::function<void(rest::JsonWriter&, size_t)>& write_item, size_t item_bytes) const {
  size_t first = 0, last = count;
  std::optional<rest::PageWindow> page;
  if (need_pagination) {
    page = rest::StandardResultsSetPagination::paginate(ctx, static_cast<std::int64_t>(count));
    first = std::min(count, static_cast<size_t>(page->offset));
    last = std::min(count, first + static_cast<size_t>(page->limit));
  }
  rest::JsonWriter w;
  w.reserve((last - first) * item_bytes + 16);
  w.begin_array();
  for (size_t i = first; i < last; ++i) write_item(w, i);
  w.end_array();
  if (page) return rest::StandardResultsSetPagination::respond(ctx, *page, w.str());
  return rest::Response::json_text(200, w.take());
}

rest::Response MergedEventView::answer(const rest::RequestContext& ctx,
                                       std::vector<ActivityRecord> records) {
  RecordWriter write = record_writer(records);
  if (need_pagination) {
    return answer_items(ctx, records.size(),
                        [&](rest::JsonWriter& w, size_t i) { write(w, i, records[i]); });
  }
  return stream_records(std::move(records), std::move(write));
}

rest::Response MergedEventView::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  if (!need_merge && !need_sort && !need_pagination) {
    if (auto streamed = stream_combined(ctx)) return std::move(*streamed);
  }
  auto records = get_combined_queryset(ctx);
  merge_and_sort(records);
  return answer(ctx, std::move(records));
}

rest::Response CombinedActivitiesTestView::get(rest::RequestContext& ctx) {
  const Instant start = rest::required_datetime_param(ctx, "start", "+09:00");
  const Instant end = rest::required_datetime_param(ctx, "end", "+09:00");
  const std::int64_t policy = rest::integer_param(ctx, "audio_policy", 0);
  auto records = get_combined_activities(ctx.db(), start, end, policy);
  rest::JsonWriter w;
  w.reserve(records.size() * 180 + 16);
  w.begin_array();
  for (const auto& r : records) ActivitySerializer::write_record(w, r);
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::activities
