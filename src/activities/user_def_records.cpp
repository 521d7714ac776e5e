#include "activities/user_def_records.h"

#include <string>

#include "common/sqlite.h"

namespace vk::activities {

using namespace vk::rest;

namespace {

// An optional text that, when sent, must not be empty.
Field optional_nonblank_text(std::string name, int max_length) {
  Field f = text_field(std::move(name), max_length).null();
  f.allow_blank = false;
  return f;
}

void delete_where(db::Connection& db, const char* table, const std::string& condition,
                  std::int64_t id) {
  auto st = db.prepare("DELETE FROM " + db::quote_ident(table) + " WHERE " + condition);
  st.bind(1, id);
  st.run();
}

// Deletes the pairs, keywords and evaluation pairs of the categories selected
// by `category_ids` (a sub-select with one parameter).
void delete_category_dependants(db::Connection& db, const std::string& category_ids,
                                std::int64_t id) {
  for (const char* table :
       {kCategorizedActivityTable, kCategorizedKeyWordTable, kCategorizedActivityEvalTable}) {
    delete_where(db, table, "\"category_id\" IN (" + category_ids + ")", id);
  }
}

}  // namespace

const RecordKind& perspective_kind() {
  static const RecordKind kind{kPerspectiveTable,
                               "perspective",
                               {
                                   id_field(),
                                   text_field("name", 128),
                                   text_field("color", 128),
                                   boolean_field("use_def_color"),
                                   integer_field("index").null().at_least(0),
                                   optional_nonblank_text("categorize_model", 128),
                               }};
  return kind;
}

const RecordKind& category_kind() {
  static const RecordKind kind{kCategoryTable,
                               "category",
                               {
                                   id_field(),
                                   foreign_key_field("perspective", kPerspectiveTable),
                                   text_field("name", 128),
                                   text_field("color", 128),
                                   integer_field("index").null().at_least(0),
                               }};
  return kind;
}

const RecordKind& categorized_activity_kind() {
  static const RecordKind kind{kCategorizedActivityTable,
                               "categorized activity",
                               {
                                   id_field(),
                                   foreign_key_field("category", kCategoryTable),
                                   text_field("app", 128),
                                   text_field("title", 256),
                               }};
  return kind;
}

const RecordKind& categorized_keyword_kind() {
  static const RecordKind kind{kCategorizedKeyWordTable,
                               "categorized key word",
                               {
                                   id_field(),
                                   foreign_key_field("category", kCategoryTable),
                                   text_field("word", 128),
                                   boolean_field("positive"),
                               }};
  return kind;
}

void delete_category(db::Connection& db, std::int64_t id) {
  delete_category_dependants(db, "?", id);
  delete_where(db, kCategoryTable, "\"id\" = ?", id);
}

void delete_perspective(db::Connection& db, std::int64_t id) {
  delete_category_dependants(
      db, "SELECT \"id\" FROM " + db::quote_ident(kCategoryTable) + " WHERE \"perspective_id\" = ?",
      id);
  delete_where(db, kCategoryTable, "\"perspective_id\" = ?", id);
  delete_where(db, kPerspectiveTable, "\"id\" = ?", id);
}

}  // namespace vk::activities
