// The editors that apply a whole edited list of definitions at once.
//
// PerspectiveEditorView (POST /api/user_def/perspective_editor/) and
// CategoryEditorView (POST /api/user_def/category_editor/) take an array of
// editor rows (EditorItemSerializer) and apply them in order, in one
// transaction:
//   - a row marked for deletion deletes its record, if any, with its
//     dependants; it is left out of the answer and takes no position;
//   - a row with a non-zero id replaces the record's name, color and index
//     (the index as sent); its answer row carries its running position among
//     the kept rows instead of the index sent;
//   - any other row creates a record (a perspective with use_def_color true
//     and no categorize_model; a category of the row's perspective); its
//     answer row carries the new id and the index as sent, and it still takes
//     a position.
// 200 with the answer rows. A row naming a record that does not exist, a new
// category of a perspective that does not exist, or a row lacking a member it
// needs fails the request with 500 and nothing is changed. A body that is not
// an array answers 400. Neither editor touches use_def_color or
// categorize_model of an existing perspective, nor any pair or keyword.
#pragma once

#include <cstdint>

#include "activities/serializers/editor_item_serializer.h"
#include "rest/endpoint.h"

namespace vk::db {
class Connection;
}

namespace vk::activities {

class DefinitionEditorView : public rest::ApiView {
 protected:
  rest::Response post(rest::RequestContext& ctx) override;

  virtual bool has_perspective() const = 0;
  // Deletes the record `id` with its dependants; nothing when it is missing.
  virtual void remove(db::Connection& db, std::int64_t id) = 0;
  // Stores the row's name, color and index into the record `*item.id`;
  // throws std::runtime_error when it is missing.
  virtual void update(db::Connection& db, const EditorItem& item) = 0;
  // Creates a record from the row; answers its id.
  virtual std::int64_t create(db::Connection& db, const EditorItem& item) = 0;
};

class PerspectiveEditorView : public DefinitionEditorView {
 protected:
  bool has_perspective() const override { return false; }
  void remove(db::Connection& db, std::int64_t id) override;
  void update(db::Connection& db, const EditorItem& item) override;
  std::int64_t create(db::Connection& db, const EditorItem& item) override;
};

class CategoryEditorView : public DefinitionEditorView {
 protected:
  bool has_perspective() const override { return true; }
  void remove(db::Connection& db, std::int64_t id) override;
  void update(db::Connection& db, const EditorItem& item) override;
  std::int64_t create(db::Connection& db, const EditorItem& item) override;
};

}  // namespace vk::activities
