#include "activities/viewset/user_def_viewsets.h"

#include "activities/user_def_records.h"
#include "common/sqlite.h"

namespace vk::activities {

PerspectiveViewSet::PerspectiveViewSet() : RecordViewSet(perspective_kind()) {}

std::string PerspectiveViewSet::list_order() const { return kByIndexOrder; }

rest::Response PerspectiveViewSet::destroy(rest::RequestContext& ctx, std::int64_t id) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  delete_perspective(db, id);
  tx.commit();
  return rest::Response::no_content();
}

CategoryViewSet::CategoryViewSet() : RecordViewSet(category_kind()) {}

rest::Response CategoryViewSet::destroy(rest::RequestContext& ctx, std::int64_t id) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  delete_category(db, id);
  tx.commit();
  return rest::Response::no_content();
}

CategorizedActivityViewSet::CategorizedActivityViewSet()
    : RecordViewSet(categorized_activity_kind()) {}

CategorizedKeyWordViewSet::CategorizedKeyWordViewSet()
    : RecordViewSet(categorized_keyword_kind()) {}

}  // namespace vk::activities
