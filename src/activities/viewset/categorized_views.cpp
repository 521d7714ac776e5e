#include "activities/viewset/categorized_views.h"

#include <stdexcept>

#include "activities/serializers/category_serializers.h"
#include "rest/query_params.h"

namespace vk::activities {
namespace {

// Sizes of a group's head and of one record in the record JSON, a little
// above the usual.
constexpr size_t kGroupHeadBytes = 160;
constexpr size_t kRecordBytes = 200;

}  // namespace

rest::Response CategorizedEventView::list(rest::RequestContext& ctx) {
  model_ = ModelCreator::create(ctx.db(), rest::required_integer_param(ctx, "p_id"));
  return MergedEventView::list(ctx);
}

MergedEventView::RecordWriter CategorizedEventView::record_writer(
    const std::vector<ActivityRecord>& records) {
  std::vector<const ColorInfo*> colors;
  colors.reserve(records.size());
  for (const auto& r : records) colors.push_back(&model_->get_colors(r));
  // The answers live in the model: it goes with the writer.
  std::shared_ptr<const CategorizeModel> model = std::move(model_);
  return
      [model, colors = std::move(colors)](rest::JsonWriter& w, size_t i, const ActivityRecord& r) {
        CategorizedRecordSerializer::write(w, r, *colors[i]);
      };
}

MergedEventView::RecordWriter CategorizedEventView::streamed_writer(
    const std::function<void(const RecordSink&)>& first_pass) {
  // Every record's category is looked up (and any failure raised) before the
  // answer begins; the writer then finds each among the model's answers.
  first_pass([this](ActivityRecord&& r) { model_->get_colors(r); });
  std::shared_ptr<CategorizeModel> model = std::move(model_);
  return [model](rest::JsonWriter& w, size_t, const ActivityRecord& r) {
    CategorizedRecordSerializer::write(w, r, model->get_colors(r));
  };
}

void SortOutByCategoriesView::evaluate_params(const rest::RequestContext& ctx) {
  p_id = rest::required_integer_param(ctx, "p_id");
  c_id = rest::integer_param(ctx, "c_id", rest::EmptyValue::kAbsent);
  summarize = rest::lower_param(ctx, "summarize") == "true";
  need_pagination = rest::lower_param(ctx, "pagination") == "true";
}

CategorizeModel& SortOutByCategoriesView::keep_model(rest::RequestContext& ctx,
                                                     std::int64_t perspective_id) {
  models_.push_back(ModelCreator::create(ctx.db(), perspective_id));
  return *models_.back();
}

std::vector<CategoryGroup> SortOutByCategoriesView::sorted_groups(
    rest::RequestContext& ctx, const std::vector<ActivityRecord>& records) {
  CategorizeModel& model = keep_model(ctx, p_id);
  return sortOut(pointers_to(records), model, c_id);
}

rest::Response SortOutByCategoriesView::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  const auto records = get_combined_queryset(ctx);
  auto groups = sorted_groups(ctx, records);
  if (summarize) {
    for (auto& g : groups) g.summary = createSummary(g.activities);
  }
  // A group's text is mostly its records': sized by them, the answer (often
  // megabytes for a month) is written without being copied as it grows.
  const size_t item_bytes = summarize || groups.empty()
                                ? kGroupHeadBytes + kRecordBytes
                                : kGroupHeadBytes + kRecordBytes * records.size() / groups.size();
  return answer_items(
      ctx, groups.size(), [&](rest::JsonWriter& w, size_t i) { CASerializer::write(w, groups[i]); },
      item_bytes);
}

void SortOutByMutiCategoriesView::evaluate_params(const rest::RequestContext& ctx) {
  SortOutByCategoriesView::evaluate_params(ctx);
  sub_p_id = rest::integer_param(ctx, "sub_p_id", rest::EmptyValue::kAbsent);
}

void SortOutByMutiCategoriesView::multiSortOut(rest::RequestContext& ctx, CategoryGroup& group) {
  if (!sub_p_id) throw std::runtime_error("query parameter 'sub_p_id' is missing");
  CategorizeModel& model = keep_model(ctx, *sub_p_id);
  group.categories = sortOut(group.activities, model);
  group.activities.clear();
  if (summarize) {
    for (auto& g : group.categories) g.summary = createSummary(g.activities);
  }
}

rest::Response SortOutByMutiCategoriesView::list(rest::RequestContext& ctx) {
  evaluate_params(ctx);
  const auto records = get_combined_queryset(ctx);
  auto groups = sorted_groups(ctx, records);
  for (auto& g : groups) multiSortOut(ctx, g);
  return answer_items(ctx, groups.size(),
                      [&](rest::JsonWriter& w, size_t i) { MCASerializer::write(w, groups[i]); });
}

}  // namespace vk::activities
