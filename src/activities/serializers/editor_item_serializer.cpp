#include "activities/serializers/editor_item_serializer.h"

#include <stdexcept>

#include "rest/field_input.h"
#include "rest/json_writer.h"

namespace vk::activities {
namespace {

const Json& member(const Json& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end()) throw std::runtime_error(std::string("editor row lacks ") + name);
  return *it;
}

std::int64_t whole_number(const Json& value, const char* name) {
  auto v = rest::read_whole_number(value);
  if (!v) throw std::runtime_error(std::string("editor row: ") + name + " is not an integer");
  return *v;
}

// Strings as they are (untrimmed); numbers as their decimal text.
std::string text(const Json& value, const char* name) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return dump_compact(value);
  throw std::runtime_error(std::string("editor row: ") + name + " is not a text");
}

}  // namespace

EditorItem EditorItemSerializer::read(const Json& row) const {
  if (!row.is_object()) throw std::runtime_error("editor row is not an object");
  EditorItem item;
  item.sent = row;
  const Json& flag = member(row, "delete_flag");
  if (!flag.is_boolean()) throw std::runtime_error("editor row: delete_flag is not a boolean");
  item.delete_flag = flag.get<bool>();
  const Json& id = member(row, "id");
  if (!id.is_null()) {
    std::int64_t v = whole_number(id, "id");
    if (v != 0) item.id = v;
  }
  if (item.delete_flag) return item;

  const Json& index = member(row, "index");
  if (!index.is_null()) item.index = whole_number(index, "index");
  item.name = text(member(row, "name"), "name");
  item.color = text(member(row, "color"), "color");
  if (with_perspective_) item.perspective = whole_number(member(row, "perspective"), "perspective");
  return item;
}

void EditorItemSerializer::write(rest::JsonWriter& w, const EditorItem& item, const Json& index,
                                 std::int64_t id) const {
  const Json& sent = item.sent;
  w.begin_object();
  w.key("index").raw(dump_compact(index));
  w.key("id").value(id);
  if (with_perspective_) w.key("perspective").raw(dump_compact(sent.at("perspective")));
  w.key("name").raw(dump_compact(sent.at("name")));
  w.key("color").raw(dump_compact(sent.at("color")));
  w.key("delete_flag").value(item.delete_flag);
  w.end_object();
}

}  // namespace vk::activities
