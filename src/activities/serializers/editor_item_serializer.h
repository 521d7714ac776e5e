// EditorItemSerializer: one row of the perspective or category editor.
//
// In: an object with `index`, `id` (0 or null for a new record), `perspective`
// (category rows only), `name`, `color` and `delete_flag`. A row marked for
// deletion needs only `delete_flag` and `id`; every other row needs all its
// members. Values are taken as sent: texts are stored untrimmed and `index`
// is not range-checked. A row that lacks a member it needs, or whose member
// has the wrong type, throws std::runtime_error (an unexpected failure: the
// editors answer it with 500 and change nothing).
// Out: `index`, `id`, [`perspective`], `name`, `color`, `delete_flag`, in
// this order, each as sent apart from `index` and `id`, which the editor sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"

namespace vk::rest {
class JsonWriter;
}

namespace vk::activities {

struct EditorItem {
  bool delete_flag = false;
  std::optional<std::int64_t> id;  // nothing for a new record (0 or null sent)
  // Rows not marked for deletion:
  std::optional<std::int64_t> index;  // null sent: stored as null
  std::string name;
  std::string color;
  std::int64_t perspective = 0;  // category rows
  Json sent;                     // the row as sent
};

class EditorItemSerializer {
 public:
  explicit EditorItemSerializer(bool with_perspective) : with_perspective_(with_perspective) {}

  EditorItem read(const Json& row) const;
  // Writes `item` with the answer's `index` and `id`.
  void write(rest::JsonWriter& w, const EditorItem& item, const Json& index, std::int64_t id) const;

 private:
  bool with_perspective_;
};

}  // namespace vk::activities
