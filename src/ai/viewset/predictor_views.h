// The predictor endpoints under /api/AI/. Parameters are query parameters;
// request bodies are ignored. `p_id` must be a decimal integer (500
// otherwise); `<pk>` names an ActivityPredictor record (404 when none).
//
//   GET /api/AI/activity_predictors/[?p_id=]          ActivityPredictorsView
//   POST /api/AI/create_activity_predictor/?p_id=&start=&end=&data_source=
//                                                     CreateActivityPredictorView
//   DELETE /api/AI/destroy_activity_predictor/<pk>/?p_id=
//                                                     DestroyActivityPredictorView
//   PUT, PATCH /api/AI/activate_predictor/<pk>/[?p_id=]  ActivatePredictorView
#pragma once

#include "rest/endpoint.h"

namespace vk::ai {

// 200: the predictors of `p_id`, newest first; without it all, by id.
class ActivityPredictorsView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

// 201: the record of a newly trained predictor, its data_start and data_end
// the texts as sent. 400 {"detail": ...} when a category has a single
// learning row; 500 for every other failure.
class CreateActivityPredictorView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
};

// 200: the remaining predictors of `p_id`, newest first. 423 with an empty
// body, deleting nothing, when `p_id` is absent or zero; 500 when `p_id` is
// not the record's perspective.
class DestroyActivityPredictorView : public rest::ApiView {
 protected:
  rest::Response del(rest::RequestContext& ctx) override;
};

// Loads the predictor into the cache (500 and no record changed when that
// fails), makes it the only one in use of its perspective and answers 200
// with the predictors of `p_id`, newest first (an empty list without it).
class ActivatePredictorView : public rest::ApiView {
 protected:
  rest::Response put(rest::RequestContext& ctx) override;
  rest::Response patch(rest::RequestContext& ctx) override { return put(ctx); }
};

}  // namespace vk::ai
