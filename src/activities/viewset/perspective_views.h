// Reads of one perspective's definitions.
//
// NestedPerspectiveView: GET /api/user_def/_Perspective/<pk>/ answers the
// perspective with its categories, pairs and keywords (the nested shape of
// NestedPerspectiveSerializer); 404 when `pk` is not a number or names no
// perspective.
// CategoryListView: GET /api/user_def/_Category/?p_id=<id> answers the
// categories of that perspective by display position (null last, equal
// positions by id), each with its five members; an empty array when it has
// none. A missing or non-integer `p_id` is an unexpected failure (500).
#pragma once

#include "rest/endpoint.h"

namespace vk::activities {

class NestedPerspectiveView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

class CategoryListView : public rest::ApiView {
 protected:
  rest::Response get(rest::RequestContext& ctx) override;
};

}  // namespace vk::activities
