#include "activities/viewset/user_def_editors.h"

#include <stdexcept>
#include <string>

#include "activities/user_def_records.h"
#include "common/sqlite.h"
#include "rest/errors.h"
#include "rest/field_input.h"
#include "rest/json_writer.h"

namespace vk::activities {
namespace {

void update_row(db::Connection& db, const char* table, const EditorItem& item) {
  auto st = db.prepare("UPDATE " + db::quote_ident(table) +
                       " SET \"name\" = ?, \"color\" = ?, \"index\" = ? WHERE \"id\" = ?");
  st.bind_all(item.name, item.color, item.index, *item.id);
  st.run();
  if (db.changes() != 1) {
    throw std::runtime_error(std::string(table) + " has no row " + std::to_string(*item.id));
  }
}

}  // namespace

rest::Response DefinitionEditorView::post(rest::RequestContext& ctx) {
  const Json& data = ctx.data();
  if (!data.is_array()) {
    throw rest::ValidationError::non_field("無効なデータです。リストを期待されていましたが、" +
                                           rest::type_name(data) + "が送られました。");
  }
  const EditorItemSerializer serializer(has_perspective());
  auto& db = ctx.db();
  db::Transaction tx(db);
  rest::JsonWriter w;
  w.begin_array();
  std::int64_t position = 0;
  for (const Json& row : data) {
    const EditorItem item = serializer.read(row);
    if (item.delete_flag) {
      if (item.id) remove(db, *item.id);
      continue;
    }
    if (item.id) {
      update(db, item);
      serializer.write(w, item, Json(position), *item.id);
    } else {
      const std::int64_t id = create(db, item);
      serializer.write(w, item, item.sent.at("index"), id);
    }
    ++position;
  }
  w.end_array();
  tx.commit();
  return rest::Response::json_text(200, w.take());
}

void PerspectiveEditorView::remove(db::Connection& db, std::int64_t id) {
  delete_perspective(db, id);
}

void PerspectiveEditorView::update(db::Connection& db, const EditorItem& item) {
  update_row(db, kPerspectiveTable, item);
}

std::int64_t PerspectiveEditorView::create(db::Connection& db, const EditorItem& item) {
  auto st = db.prepare("INSERT INTO " + db::quote_ident(kPerspectiveTable) +
                       " (\"name\", \"color\", \"use_def_color\", \"categorize_model\", \"index\")"
                       " VALUES (?, ?, 1, NULL, ?)");
  st.bind_all(item.name, item.color, item.index);
  st.run();
  return db.last_insert_rowid();
}

void CategoryEditorView::remove(db::Connection& db, std::int64_t id) { delete_category(db, id); }

void CategoryEditorView::update(db::Connection& db, const EditorItem& item) {
  update_row(db, kCategoryTable, item);
}

std::int64_t CategoryEditorView::create(db::Connection& db, const EditorItem& item) {
  // References are only enforced at commit; check now so the failure names
  // its cause.
  auto parent =
      db.prepare("SELECT 1 FROM " + db::quote_ident(kPerspectiveTable) + " WHERE \"id\" = ?");
  parent.bind(1, item.perspective);
  if (!parent.step()) {
    throw std::runtime_error("no perspective " + std::to_string(item.perspective));
  }
  auto st = db.prepare("INSERT INTO " + db::quote_ident(kCategoryTable) +
                       " (\"name\", \"color\", \"perspective_id\", \"index\") VALUES (?, ?, ?, ?)");
  st.bind_all(item.name, item.color, item.perspective, item.index);
  st.run();
  return db.last_insert_rowid();
}

}  // namespace vk::activities
