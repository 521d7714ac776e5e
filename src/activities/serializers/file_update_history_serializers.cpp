#include "activities/serializers/file_update_history_serializers.h"

#include "activities/modules/upload_store.h"
#include "common/datetime.h"
#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"
#include "rest/request_context.h"

namespace vk::activities {
namespace {

constexpr const char* kColumns =
    "\"fileName\", \"uploadTime\", \"contents\", \"startTime\", \"endTime\", \"dataCount\", "
    "\"status\"";
constexpr std::size_t kMaxFileName = 100;

void write_time(rest::JsonWriter& w, const db::Statement& st, int col, bool display) {
  auto t = st.is_null(col) ? std::nullopt : parse_stored(st.get_text_view(col));
  if (display) {
    w.value(t ? format_display(*t) : std::string());
  } else if (t) {
    w.value(format_iso(*t));
  } else {
    w.null();
  }
}

// Writes the row of `kColumns` at the statement's current position.
void write_record(rest::JsonWriter& w, const db::Statement& st, rest::RequestContext& ctx,
                  bool display_times) {
  w.begin_object();
  w.key("fileName").value(st.get_text_view(0));
  w.key("uploadTime");
  write_time(w, st, 1, display_times);
  w.key("contents").value(ctx.absolute_uri(media_path(st.get_text(2))));
  w.key("startTime");
  write_time(w, st, 3, display_times);
  w.key("endTime");
  write_time(w, st, 4, display_times);
  w.key("dataCount").value(st.get_int(5));
  w.key("status").value(st.get_text_view(6));
  w.end_object();
}

}  // namespace

const rest::RecordKind& file_update_history_kind() {
  using namespace rest;
  static const RecordKind kind{kFileUpdateHistoryTable,
                               "file update history",
                               {
                                   text_field("fileName", 128),
                                   datetime_field("uploadTime"),
                                   datetime_field("startTime"),
                                   datetime_field("endTime"),
                                   integer_field("dataCount"),
                                   text_field("status", 128),
                               }};
  return kind;
}

UploadForm FileUpdateHistoryWriteSerializer::validate(rest::RequestContext& ctx) {
  static const rest::RecordSerializer members(file_update_history_kind());
  return validate_upload_form(
      ctx, members, "contents", kMaxFileName,
      {"fileName", "uploadTime", "contents", "startTime", "endTime", "dataCount", "status"}, false);
}

std::int64_t FileUpdateHistoryWriteSerializer::insert(db::Connection& db, const UploadForm& form,
                                                      const std::string& stored_name) {
  auto st = db.prepare(std::string("INSERT INTO \"") + kFileUpdateHistoryTable + "\" (" + kColumns +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?)");
  const auto& v = form.values;
  st.bind(1, *v.get("fileName")).bind(2, *v.get("uploadTime")).bind(3, stored_name);
  st.bind(4, *v.get("startTime")).bind(5, *v.get("endTime")).bind(6, *v.get("dataCount"));
  st.bind(7, *v.get("status"));
  st.run();
  return db.last_insert_rowid();
}

std::string FileUpdateHistoryWriteSerializer::to_json(rest::RequestContext& ctx, std::int64_t id) {
  auto st = ctx.db().prepare(std::string("SELECT ") + kColumns + " FROM \"" +
                             kFileUpdateHistoryTable + "\" WHERE \"id\" = ?");
  st.bind(1, id);
  if (!st.step()) throw rest::NotFound();
  rest::JsonWriter w;
  write_record(w, st, ctx, false);
  return w.take();
}

std::string FileUpdateHistoryReadSerializer::list_json(rest::RequestContext& ctx) {
  auto st = ctx.db().prepare(std::string("SELECT ") + kColumns + " FROM \"" +
                             kFileUpdateHistoryTable + "\" ORDER BY \"id\"");
  rest::JsonWriter w;
  w.begin_array();
  while (st.step()) write_record(w, st, ctx, true);
  w.end_array();
  return w.take();
}

}  // namespace vk::activities
