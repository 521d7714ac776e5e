// The window records of a range (`start`, `end` in the query form, both
// required and included), blank periods left out, ascending start, in the
// activity record JSON.
//
// TimePeriodView: GET /api/Activity/time_period/, one array.
// PaginatedEventView: GET /api/Activity/paginated_event/, always paged.
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class TimePeriodView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

class PaginatedEventView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
