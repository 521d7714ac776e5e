// The window activity record endpoints.
//
// ActivityViewSet: the record endpoints over all Activity rows (blank periods
// included), ascending id, not paged.
// BulkCreateActivityView: POST /api/Activity/bulk/ with one record object
// (handled as a create) or an array of them (all or nothing, 201 with the
// stored records in the order sent).
#pragma once

#include "rest/endpoint.h"
#include "rest/record_viewset.h"

namespace vk::activities {

// Records are stored through the activity writer, which applies the privacy
// rules (storage/activity_writer.h), on create, replace and change.
class ActivityViewSet : public rest::RecordViewSet {
 public:
  ActivityViewSet();

 protected:
  rest::Response create(rest::RequestContext& ctx) override;
  rest::Response update(rest::RequestContext& ctx, std::int64_t id, bool partial) override;
};

class BulkCreateActivityView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
