#include "rest/record_kind.h"

namespace vk::rest {
namespace {

Field make(std::string name, FieldType type) {
  Field f;
  f.column = name;
  f.name = std::move(name);
  f.type = type;
  return f;
}

}  // namespace

Field id_field() { return make("id", FieldType::kInteger).readonly(); }
Field integer_field(std::string name) { return make(std::move(name), FieldType::kInteger); }
Field real_field(std::string name) { return make(std::move(name), FieldType::kReal); }
Field text_field(std::string name, int max_length) {
  Field f = make(std::move(name), FieldType::kText);
  f.max_length = max_length;
  return f;
}
Field datetime_field(std::string name) { return make(std::move(name), FieldType::kDateTime); }
Field boolean_field(std::string name) { return make(std::move(name), FieldType::kBoolean); }
Field foreign_key_field(std::string name, std::string parent_table) {
  Field f = make(name, FieldType::kForeignKey);
  f.column = name + "_id";
  f.parent_table = std::move(parent_table);
  return f;
}

const Field* RecordKind::find(const std::string& name) const {
  for (const auto& f : fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace vk::rest
