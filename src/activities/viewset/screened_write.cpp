#include "activities/viewset/screened_write.h"

#include "common/sqlite.h"

namespace vk::activities {

rest::Response screened_create(rest::RequestContext& ctx, const rest::RecordSerializer& serializer,
                               const Json& body) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto values = serializer.validate(body, false, std::nullopt, db);
  std::int64_t id = serializer.insert(db, values);
  tx.commit();
  return rest::Response::json_text(201, *serializer.read_json(db, id));
}

rest::Response screened_update(rest::RequestContext& ctx, const rest::RecordSerializer& serializer,
                               std::int64_t id, bool partial, const Json& body) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto values = serializer.validate(body, partial, id, db);
  serializer.update(db, id, values);
  tx.commit();
  return rest::Response::json_text(200, *serializer.read_json(db, id));
}

void complete_pairs(db::Connection& db, const std::string& table, std::int64_t id, Json& body,
                    const std::vector<std::pair<const char*, const char*>>& pairs) {
  if (!body.is_object()) return;
  for (const auto& [app, title] : pairs) {
    const bool has_app = body.contains(app), has_title = body.contains(title);
    if (has_app == has_title) continue;
    const char* missing = has_app ? title : app;
    auto st = db.prepare("SELECT " + db::quote_ident(missing) + " FROM " + db::quote_ident(table) +
                         " WHERE \"id\" = ?");
    st.bind(1, id);
    if (st.step() && !st.is_null(0)) body[missing] = st.get_text(0);
  }
}

}  // namespace vk::activities
