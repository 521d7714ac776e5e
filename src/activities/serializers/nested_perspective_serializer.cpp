#include "activities/serializers/nested_perspective_serializer.h"

#include "activities/user_def_records.h"
#include "common/sqlite.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"

namespace vk::activities {
namespace {

using rest::JsonWriter;
using rest::RecordKind;
using rest::RecordSerializer;

// Writes the members of `kind` from the current row of `st` into an open object.
void write_members(JsonWriter& w, const RecordKind& kind, const db::Statement& st) {
  int col = 0;
  for (const auto& f : kind.fields) {
    w.key(f.name);
    rest::write_stored(w, f, st, col++);
  }
}

db::Statement select(db::Connection& db, const RecordKind& kind, const std::string& where,
                     const std::string& order) {
  return db.prepare("SELECT " + RecordSerializer(kind).select_list() + " FROM " +
                    db::quote_ident(kind.table) + " WHERE " + where + " ORDER BY " + order);
}

// Writes the array of the records of `kind` that belong to category `id`.
void write_children(JsonWriter& w, db::Statement& st, const RecordKind& kind, std::int64_t id) {
  RecordSerializer serializer(kind);
  st.reset();
  st.bind(1, id);
  w.begin_array();
  while (st.step()) serializer.write(w, st);
  w.end_array();
}

}  // namespace

std::optional<std::string> NestedPerspectiveSerializer::to_json(db::Connection& db,
                                                                std::int64_t id) {
  auto perspective = select(db, perspective_kind(), "\"id\" = ?", "\"id\"");
  perspective.bind(1, id);
  if (!perspective.step()) return std::nullopt;

  auto categories = select(db, category_kind(), "\"perspective_id\" = ?", kByIndexOrder);
  auto pairs = select(db, categorized_activity_kind(), "\"category_id\" = ?", "\"id\"");
  auto keywords = select(db, categorized_keyword_kind(), "\"category_id\" = ?", "\"id\"");

  JsonWriter w;
  w.begin_object();
  write_members(w, perspective_kind(), perspective);
  w.key("categories").begin_array();
  categories.bind(1, id);
  while (categories.step()) {
    const std::int64_t category_id = categories.get_int(0);  // id is the first member
    w.begin_object();
    write_members(w, category_kind(), categories);
    w.key("activities");
    write_children(w, pairs, categorized_activity_kind(), category_id);
    w.key("key_words");
    write_children(w, keywords, categorized_keyword_kind(), category_id);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace vk::activities
