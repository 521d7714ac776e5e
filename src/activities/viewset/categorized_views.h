// Activity of a range seen through a perspective (`p_id`, required).
//
// CategorizedEventView: GET /api/Activity/categorized_event/, the merged-event
//   list with each record in the activity record form followed by
//   "color_info".
// SortOutByCategoriesView: GET /api/Activity/sort_out_by_categories/, the
//   records grouped by category (CA); `c_id` keeps one group, `summarize`
//   ("true") replaces each group's records by their sum.
// SortOutByMutiCategoriesView: GET /api/Activity/sort_out_by_multi_categories/,
//   each group divided again by the categories of `sub_p_id` (MCA).
// All three page their top-level elements when `pagination` is "true".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "activities/modules/perspective_model.h"
#include "activities/modules/sort_out.h"
#include "activities/viewset/merged_event_view.h"

namespace vk::activities {

class CategorizedEventView : public MergedEventView {
 protected:
  // Builds the model of `p_id`, then runs the merged-event steps.
  rest::Response list(rest::RequestContext& ctx) override;
  // Looks up every record's category first (the model may read the
  // database); the writer then only reads the model's answers.
  RecordWriter record_writer(const std::vector<ActivityRecord>& records) override;
  // The same from a first pass over the records.
  RecordWriter streamed_writer(const std::function<void(const RecordSink&)>& first_pass) override;

 private:
  std::unique_ptr<CategorizeModel> model_;
};

class SortOutByCategoriesView : public MergedEventView {
 protected:
  // Reads `p_id`, `c_id`, `summarize` and `pagination`; no merging or sorting.
  void evaluate_params(const rest::RequestContext& ctx) override;
  rest::Response list(rest::RequestContext& ctx) override;

  // The records grouped by the model of `p_id` (with the `c_id` filter).
  std::vector<CategoryGroup> sorted_groups(rest::RequestContext& ctx,
                                           const std::vector<ActivityRecord>& records);
  // Builds a model that lives as long as the view.
  CategorizeModel& keep_model(rest::RequestContext& ctx, std::int64_t perspective_id);

  std::int64_t p_id = 0;
  std::optional<std::int64_t> c_id;
  bool summarize = false;

 private:
  std::vector<std::unique_ptr<CategorizeModel>> models_;
};

class SortOutByMutiCategoriesView : public SortOutByCategoriesView {
 protected:
  void evaluate_params(const rest::RequestContext& ctx) override;
  rest::Response list(rest::RequestContext& ctx) override;
  // Divides one first-level group by the categories of `sub_p_id`.
  void multiSortOut(rest::RequestContext& ctx, CategoryGroup& group);

  std::optional<std::int64_t> sub_p_id;
};

}  // namespace vk::activities
