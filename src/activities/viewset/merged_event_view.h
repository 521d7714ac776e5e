// The combined activity of a range, optionally merged, sorted and paged.
//
// MergedEventView: GET /api/Activity/merged_event/. Query parameters: `start`,
//   `end` (query form; absent or empty leaves that side open), `show_policy`
//   (audio policy, 0 by default), `merged_item` ("app" or "title"),
//   `sorted_by` ("duration" or "time"), `pagination` ("true"), `page`,
//   `page_size`; names and values in any letter case. Answers the records in
//   the formatted record form, paged when asked.
//   Its steps run in this order from `list`: evaluate_params,
//   get_combined_queryset, merging, sorting, paging, writing with the
//   record_writer. Variants replace single steps. An answer that is not paged
//   is written to the client in pieces of 64 KiB after `list` returned, so
//   that a year's text (tens of megabytes) never sits in memory whole; one
//   that is neither merged, sorted nor paged is combined as it is written,
//   from a cursor over the window records, so that a year's records do not
//   either.
//
// CombinedActivitiesTestView: GET /api/Activity/CombinedActivitiesTest/, the
//   bare combined sequence for `start` and `end` (required, read at +09:00)
//   and `audio_policy`, in the activity record form.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "activities/modules/combined_activities.h"
#include "activities/storage/activity_record.h"
#include "activities/storage/activity_store.h"
#include "rest/endpoint.h"
#include "rest/json_writer.h"

namespace vk::activities {

class MergedEventView : public rest::ApiView {
 public:
  // Writes record `i` of the answer in the endpoint's shape. It owns
  // everything it reads besides the record, since a long answer is written
  // after the view and the request's database are gone.
  using RecordWriter = std::function<void(rest::JsonWriter&, size_t i, const ActivityRecord&)>;

 protected:
  rest::Response get(rest::RequestContext& ctx) override { return list(ctx); }

  // Reads `merged_item`, `sorted_by` and `pagination` into the flags.
  virtual void evaluate_params(const rest::RequestContext& ctx);
  // Reads `start`, `end` (into start_datetime, end_datetime) and
  // `show_policy`, and answers the combined records of the range.
  virtual std::vector<ActivityRecord> get_combined_queryset(rest::RequestContext& ctx);
  virtual rest::Response list(rest::RequestContext& ctx);

  // The writer for these records; variants read what they need from the
  // request here, so that a failure still answers the 500 page.
  virtual RecordWriter record_writer(const std::vector<ActivityRecord>& records);
  // The writer of an answer streamed from a cursor. `first_pass` runs every
  // record of the answer through a sink before the answer begins (a second
  // read of the range): a variant that must see each record to fail in time
  // calls it.
  virtual RecordWriter streamed_writer(const std::function<void(const RecordSink&)>& first_pass);
  // The text members the later steps look at; the combination reads no others.
  virtual RecordMembers members_needed() const;
  // Where the records come from: the request's database, unless a variant
  // reads another store. The store lives as long as the view.
  virtual ActivityStore& activity_store(rest::RequestContext& ctx);

  // The answer streamed from the store's window cursor as the records are
  // combined, never held in a list; nothing when the store has no cursor.
  // For answers that are neither merged, sorted nor paged.
  std::optional<rest::Response> stream_combined(rest::RequestContext& ctx);
  // Merges and sorts as the flags say.
  void merge_and_sort(std::vector<ActivityRecord>& records) const;
  // The records (one page of them when paging is asked) written with
  // record_writer; taken, since a streamed answer keeps them until written.
  rest::Response answer(const rest::RequestContext& ctx, std::vector<ActivityRecord> records);
  // `count` items (one page of them when paging is asked), item i written
  // by `write_item`. `item_bytes` is a guess at the size of one item's JSON,
  // so that the answer's text is allocated once.
  rest::Response answer_items(const rest::RequestContext& ctx, size_t count,
                              const std::function<void(rest::JsonWriter&, size_t)>& write_item,
                              size_t item_bytes = 160) const;

  bool need_merge = false;
  bool app_merge = false;
  bool title_merge = false;
  bool need_sort = false;
  bool duration_sort = false;
  bool time_sort = false;
  bool need_pagination = false;
  std::optional<Instant> start_datetime;
  std::optional<Instant> end_datetime;

 private:
  std::unique_ptr<ActivityStore> own_store_;
};

class CombinedActivitiesTestView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
