// The audio activity endpoints.
//
// CreateAudioActivityView: POST /api/AudioActivity/CreateActivity/ and
//   .../CreateActivity/bulk/ with one record or a list. Each record's
//   start_time and end_time must be in the watchers' sending form; the server
//   fills in the longest window of the stretch and clears the user's pair,
//   then validates and stores (a list all or nothing). 201.
// AudioActivityView: GET /api/AudioActivity/Activity/?start=&end= lists the
//   records starting within the range, ascending, in the formatted shape.
// AudioActicityUpdateView: PUT/PATCH /api/AudioActivity/UpdateActivity/<pk>/
//   changes one record; the longest pair is not recomputed.
#pragma once

#include "common/json.h"
#include "rest/endpoint.h"
#include "rest/record_viewset.h"

namespace vk::activities {

class CreateAudioActivityView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
  // Fills the server's members of one record (longest pair, user pair).
  virtual void complete_record(rest::RequestContext& ctx, Json& record);
};

class AudioActivityView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

// Records are stored through the activity writer, whose privacy rules the
// window labels pass, on create, replace and change.
class AudioActicityUpdateView : public rest::RecordViewSet {
 public:
  AudioActicityUpdateView();

 protected:
  rest::Response create(rest::RequestContext& ctx) override;
  rest::Response update(rest::RequestContext& ctx, std::int64_t id, bool partial) override;
};

}  // namespace vk::activities
