#include "system/database_upload_views.h"

#include <system_error>

#include "activities/modules/upload_store.h"
#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/request_context.h"
#include "system/records.h"
#include "system/serializers.h"

namespace vk::system {
namespace fs = std::filesystem;

namespace {

// Stores the form's file; an unusable name is the form's fault.
std::string store_file(rest::RequestContext& ctx, const rest::UploadedFile& file) {
  activities::UploadStore store(ctx.paths().media_dir());
  try {
    return store.save(file);
  } catch (const activities::UnusableFileName& e) {
    throw rest::ValidationError(Json{{"contents", Json::array({e.what()})}});
  }
}

// The full path of a stored copy, as the upload answers it.
fs::path stored_path(const rest::RequestContext& ctx, const std::string& stored_name) {
  return fs::absolute(ctx.paths().media_dir()) / stored_name;
}

rest::Response record_answer(rest::RequestContext& ctx, int status, std::int64_t id) {
  auto json = DatabaseUploadSerializer::to_json(ctx, id);
  if (!json) throw rest::NotFound();
  return rest::Response::json_text(status, std::move(*json));
}

std::string stored_name_of(db::Connection& db, std::int64_t id) {
  auto st = db.prepare("SELECT \"contents\" FROM " + db::quote_ident(kDBUpdateHistoryTable) +
                       " WHERE \"id\" = ?");
  st.bind(1, id);
  return st.step() ? st.get_text(0) : std::string();
}

// Deletes the stored copy `stored_name` when it is a file inside the media
// folder; a record that names anything else deletes nothing.
void delete_stored_copy(const rest::RequestContext& ctx, const std::string& stored_name) {
  if (stored_name.empty()) return;
  if (auto file = activities::media_file(ctx.paths().media_dir(), stored_name)) {
    std::error_code ec;
    fs::remove(*file, ec);
  }
}

}  // namespace

rest::Response DatabaseUploadView::get(rest::RequestContext& ctx) {
  return rest::Response::json_text(200, DatabaseUploadSerializer::list_json(ctx));
}

rest::Response DatabaseUploadView::post(rest::RequestContext& ctx) {
  auto form = DatabaseUploadSerializer::validate(ctx, false);
  const std::string name = store_file(ctx, *form.file);
  const std::int64_t id = DatabaseUploadSerializer::insert(ctx.db(), form, name);
  return rest::Response::json_text(
      201, DatabaseUploadResultSerializer::to_json(stored_path(ctx, name).string(), id));
}

DBUpdateHistoryViewSet::DBUpdateHistoryViewSet() : RecordViewSet(db_update_history_kind()) {}

rest::Response DBUpdateHistoryViewSet::list(rest::RequestContext& ctx) {
  return rest::Response::json_text(200, DatabaseUploadSerializer::list_json(ctx));
}

rest::Response DBUpdateHistoryViewSet::retrieve(rest::RequestContext& ctx, std::int64_t id) {
  return record_answer(ctx, 200, id);
}

rest::Response DBUpdateHistoryViewSet::create(rest::RequestContext& ctx) {
  auto form = DatabaseUploadSerializer::validate(ctx, false);
  const std::string name = store_file(ctx, *form.file);
  const std::int64_t id = DatabaseUploadSerializer::insert(ctx.db(), form, name);
  return record_answer(ctx, 201, id);
}

rest::Response DBUpdateHistoryViewSet::update(rest::RequestContext& ctx, std::int64_t id,
                                              bool partial) {
  auto form = DatabaseUploadSerializer::validate(ctx, partial);
  std::optional<std::string> name;
  if (form.file) name = store_file(ctx, *form.file);
  DatabaseUploadSerializer::update(ctx.db(), id, form, name);
  return record_answer(ctx, 200, id);
}

rest::Response DBUpdateHistoryViewSet::destroy(rest::RequestContext& ctx, std::int64_t id) {
  auto& db = ctx.db();
  const std::string name = stored_name_of(db, id);
  if (auto f_path = ctx.query("f_path"); f_path && !name.empty()) {
    std::error_code ec1, ec2;
    const fs::path asked = fs::weakly_canonical(fs::path(*f_path), ec1);
    const fs::path copy = fs::weakly_canonical(stored_path(ctx, name), ec2);
    if (!ec1 && !ec2 && asked == copy) delete_stored_copy(ctx, name);
  }
  auto st =
      db.prepare("DELETE FROM " + db::quote_ident(kDBUpdateHistoryTable) + " WHERE \"id\" = ?");
  st.bind(1, id);
  st.run();
  return rest::Response::no_content();
}

rest::Response DBUpdateHistoryClearView::get(rest::RequestContext& ctx) {
  auto& db = ctx.db();
  {
    auto st = db.prepare("SELECT \"contents\" FROM " + db::quote_ident(kDBUpdateHistoryTable) +
                         " ORDER BY \"id\"");
    while (st.step()) delete_stored_copy(ctx, st.get_text(0));
  }
  db.exec("DELETE FROM " + db::quote_ident(kDBUpdateHistoryTable));
  return rest::Response::json_text(200, "[]");
}

}  // namespace vk::system
