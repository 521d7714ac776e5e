#include "activities/viewset/user_def_bulk_views.h"

#include <cstdint>
#include <vector>

#include "activities/user_def_records.h"
#include "activities/viewset/user_def_viewsets.h"
#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/field_input.h"
#include "rest/record_serializer.h"

namespace vk::activities {

rest::Response BulkCreateView::post(rest::RequestContext& ctx) {
  const Json& data = ctx.data();
  if (!data.is_array()) return create_one(ctx);
  const rest::RecordSerializer serializer(kind());
  return rest::Response::json_text(201, rest::create_all(ctx.db(), serializer, data));
}

const rest::RecordKind& BulkCreateCategorizedActivityView::kind() const {
  return categorized_activity_kind();
}
rest::Response BulkCreateCategorizedActivityView::create_one(rest::RequestContext& ctx) {
  return CategorizedActivityViewSet().handle(ctx);
}

const rest::RecordKind& BulkCreateCategorizedKeyWordView::kind() const {
  return categorized_keyword_kind();
}
rest::Response BulkCreateCategorizedKeyWordView::create_one(rest::RequestContext& ctx) {
  return CategorizedKeyWordViewSet().handle(ctx);
}

rest::Response BulkDeleteView::post(rest::RequestContext& ctx) {
  const Json& data = ctx.data();
  if (!data.is_array()) {
    throw rest::ValidationError::non_field("無効なデータです。idのリストを期待されていましたが、" +
                                           rest::type_name(data) + "が送られました。");
  }
  std::vector<std::int64_t> ids;
  ids.reserve(data.size());
  for (const Json& element : data) {
    auto id = rest::read_whole_number(element);
    if (!id) throw rest::ValidationError::non_field(rest::messages::wrong_pk_type(element));
    ids.push_back(*id);
  }
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto st = db.prepare("DELETE FROM " + db::quote_ident(table()) + " WHERE \"id\" = ?");
  for (std::int64_t id : ids) {
    st.reset();
    st.bind(1, id);
    st.run();
  }
  tx.commit();
  return rest::Response::json_text(200, dump_compact(data));
}

const char* DeleteCategorizedActivityView::table() const { return kCategorizedActivityTable; }
const char* DeleteCategorizedKeyWordView::table() const { return kCategorizedKeyWordTable; }

}  // namespace vk::activities
