#include "system/serializers.h"

#include "activities/modules/upload_store.h"
#include "common/datetime.h"
#include "common/sqlite.h"
#include "common/text.h"
#include "rest/errors.h"
#include "rest/field_input.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"
#include "rest/request_context.h"
#include "system/records.h"
#include "system/table_list.h"

namespace vk::system {
namespace {

constexpr const char* kColumns = "\"fileName\", \"uploadTime\", \"contents\", \"status\"";
constexpr std::size_t kMaxFileName = 100;
constexpr std::size_t kMaxPath = 128;

std::string table_sql() { return db::quote_ident(kDBUpdateHistoryTable); }

void write_record(rest::JsonWriter& w, const db::Statement& st, rest::RequestContext& ctx) {
  w.begin_object();
  w.key("fileName").value(st.get_text_view(0));
  w.key("uploadTime");
  auto t = st.is_null(1) ? std::nullopt : parse_stored(st.get_text_view(1));
  if (t) {
    w.value(format_iso(*t));
  } else {
    w.null();
  }
  w.key("contents").value(ctx.absolute_uri(activities::media_path(st.get_text(2))));
  w.key("status").value(st.get_text_view(3));
  w.end_object();
}

void write_optional(rest::JsonWriter& w, const std::optional<std::string>& s) {
  if (s) {
    w.value(*s);
  } else {
    w.null();
  }
}

}  // namespace

activities::UploadForm DatabaseUploadSerializer::validate(rest::RequestContext& ctx, bool partial) {
  static const rest::RecordSerializer members(db_update_history_kind());
  return activities::validate_upload_form(ctx, members, "contents", kMaxFileName,
                                          {"fileName", "uploadTime", "contents", "status"},
                                          partial);
}

std::int64_t DatabaseUploadSerializer::insert(db::Connection& db,
                                              const activities::UploadForm& form,
                                              const std::string& stored_name) {
  auto st = db.prepare("INSERT INTO " + table_sql() + " (" + kColumns + ") VALUES (?, ?, ?, ?)");
  st.bind(1, *form.values.get("fileName")).bind(2, *form.values.get("uploadTime"));
  st.bind(3, stored_name).bind(4, *form.values.get("status"));
  st.run();
  return db.last_insert_rowid();
}

void DatabaseUploadSerializer::update(db::Connection& db, std::int64_t id,
                                      const activities::UploadForm& form,
                                      const std::optional<std::string>& stored_name) {
  std::string sets;
  std::vector<db::Value> values;
  for (const auto& [field, value] : form.values.values) {
    sets += (sets.empty() ? "" : ", ") + db::quote_ident(field->column) + " = ?";
    values.push_back(value);
  }
  if (stored_name) {
    sets += std::string(sets.empty() ? "" : ", ") + "\"contents\" = ?";
    values.emplace_back(*stored_name);
  }
  if (sets.empty()) return;
  auto st = db.prepare("UPDATE " + table_sql() + " SET " + sets + " WHERE \"id\" = ?");
  int p = 0;
  for (const auto& v : values) st.bind(++p, v);
  st.bind(++p, id);
  st.run();
}

std::optional<std::string> DatabaseUploadSerializer::to_json(rest::RequestContext& ctx,
                                                             std::int64_t id) {
  auto st = ctx.db().prepare(std::string("SELECT ") + kColumns + " FROM " + table_sql() +
                             " WHERE \"id\" = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  rest::JsonWriter w;
  write_record(w, st, ctx);
  return w.take();
}

std::string DatabaseUploadSerializer::list_json(rest::RequestContext& ctx) {
  auto st = ctx.db().prepare(std::string("SELECT ") + kColumns + " FROM " + table_sql() +
                             " ORDER BY \"id\"");
  rest::JsonWriter w;
  w.begin_array();
  while (st.step()) write_record(w, st, ctx);
  w.end_array();
  return w.take();
}

std::string DatabaseUploadResultSerializer::to_json(const std::string& path, std::int64_t f_id) {
  if (text::count_chars(path) > kMaxPath) {
    throw rest::ValidationError(
        Json{{"path", Json::array({rest::messages::max_length(static_cast<int>(kMaxPath))})}});
  }
  rest::JsonWriter w;
  w.begin_object();
  w.key("path").value(path);
  w.key("f_id").value(f_id);
  w.end_object();
  return w.take();
}

std::string DatabaseInfoSerializer::to_json(const std::vector<DatabaseInfo>& tables) {
  rest::JsonWriter w;
  w.begin_array();
  for (const auto& info : tables) {
    w.begin_object();
    w.key("name").value(info.table->name);
    w.key("count").value(info.count);
    w.key("parents");
    write_optional(w, info.table->parents);
    w.key("children");
    write_optional(w, info.table->children);
    w.key("replace").value(info.table->replace);
    w.end_object();
  }
  w.end_array();
  return w.take();
}

std::string TableMigrationSerializer::to_json(const std::string& target,
                                              const std::string& result) {
  rest::JsonWriter w;
  w.begin_object();
  w.key("target").value(target);
  w.key("result").value(result);
  w.end_object();
  return w.take();
}

}  // namespace vk::system
