#include "rest/record_viewset.h"

#include <charconv>

#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/row_stream.h"

namespace vk::rest {

std::int64_t RecordViewSet::object_id(RequestContext& ctx) const {
  const std::string pk = ctx.path_param("pk");
  std::int64_t id = 0;
  auto r = std::from_chars(pk.data(), pk.data() + pk.size(), id);
  if (pk.empty() || r.ec != std::errc() || r.ptr != pk.data() + pk.size()) throw NotFound();
  auto st = ctx.db().prepare("SELECT 1 FROM " + db::quote_ident(serializer_.kind().table) +
                             " WHERE \"id\" = ?");
  st.bind(1, id);
  if (!st.step()) throw NotFound();
  return id;
}

Response RecordViewSet::stored(RequestContext& ctx, int status, std::int64_t id) const {
  auto json = serializer_.read_json(ctx.db(), id);
  if (!json) throw NotFound();
  return Response::json_text(status, std::move(*json));
}

Response RecordViewSet::get(RequestContext& ctx) {
  if (ctx.path_param("pk").empty()) return list(ctx);
  return retrieve(ctx, object_id(ctx));
}

Response RecordViewSet::post(RequestContext& ctx) {
  if (!ctx.path_param("pk").empty()) throw MethodNotAllowed("POST");
  return create(ctx);
}

Response RecordViewSet::put(RequestContext& ctx) { return update(ctx, object_id(ctx), false); }
Response RecordViewSet::patch(RequestContext& ctx) { return update(ctx, object_id(ctx), true); }
Response RecordViewSet::del(RequestContext& ctx) { return destroy(ctx, object_id(ctx)); }

Response RecordViewSet::list(RequestContext& ctx) {
  const std::string sql = "SELECT " + serializer_.select_list() + " FROM " +
                          db::quote_ident(serializer_.kind().table) + " ORDER BY " + list_order();
  // The producer may outlive this endpoint: it keeps its own serializer.
  return stream_rows(
      ctx.paths().db(), [&](db::Connection& db) { return db.prepare(sql); },
      [serializer = serializer_](JsonWriter& w, const db::Statement& row) {
        serializer.write(w, row);
      });
}

Response RecordViewSet::retrieve(RequestContext& ctx, std::int64_t id) {
  return stored(ctx, 200, id);
}

Response RecordViewSet::create(RequestContext& ctx) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto values = serializer_.validate(ctx.data(), false, std::nullopt, db);
  std::int64_t id = serializer_.insert(db, values);
  tx.commit();
  return stored(ctx, 201, id);
}

Response RecordViewSet::update(RequestContext& ctx, std::int64_t id, bool partial) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto values = serializer_.validate(ctx.data(), partial, id, db);
  serializer_.update(db, id, values);
  tx.commit();
  return stored(ctx, 200, id);
}

Response RecordViewSet::destroy(RequestContext& ctx, std::int64_t id) {
  auto& db = ctx.db();
  db::Transaction tx(db);
  auto st =
      db.prepare("DELETE FROM " + db::quote_ident(serializer_.kind().table) + " WHERE \"id\" = ?");
  st.bind(1, id);
  st.run();
  tx.commit();
  return Response::no_content();
}

}  // namespace vk::rest
