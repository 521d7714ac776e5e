// The record endpoints of the user's definitions under /api/user_def/.
//
// PerspectiveViewSet: perspectives, listed by display position (null last,
// equal positions by ascending id); deleting one deletes its categories with
// their pairs, keywords and evaluation pairs.
// CategoryViewSet: categories, ascending id; deleting one deletes its pairs,
// keywords and evaluation pairs.
// CategorizedActivityViewSet, CategorizedKeyWordViewSet: registered pairs and
// keywords, ascending id.
#pragma once

#include <cstdint>
#include <string>

#include "rest/record_viewset.h"

namespace vk::activities {

class PerspectiveViewSet : public rest::RecordViewSet {
 public:
  PerspectiveViewSet();

 protected:
  std::string list_order() const override;
  rest::Response destroy(rest::RequestContext& ctx, std::int64_t id) override;
};

class CategoryViewSet : public rest::RecordViewSet {
 public:
  CategoryViewSet();

 protected:
  rest::Response destroy(rest::RequestContext& ctx, std::int64_t id) override;
};

class CategorizedActivityViewSet : public rest::RecordViewSet {
 public:
  CategorizedActivityViewSet();
};

class CategorizedKeyWordViewSet : public rest::RecordViewSet {
 public:
  CategorizedKeyWordViewSet();
};

}  // namespace vk::activities
