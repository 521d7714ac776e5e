#include "rest/record_check.h"

#include "rest/field_input.h"

namespace vk::rest {
namespace {

std::string value_text(const db::Value& v) {
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "";
}

}  // namespace

const db::Value* RecordValues::get(const std::string& name) const {
  for (const auto& [f, v] : values) {
    if (f->name == name) return &v;
  }
  return nullptr;
}

void RecordValues::set(const Field* field, db::Value v) {
  for (auto& [f, old] : values) {
    if (f == field) {
      old = std::move(v);
      return;
    }
  }
  values.emplace_back(field, std::move(v));
}

Json check_record(const RecordKind& kind, const Json& data, bool partial,
                  std::optional<std::int64_t> instance_id, RecordLookup& lookup,
                  RecordValues* out) {
  Json errors = Json::object();
  if (!data.is_object()) {
    errors["non_field_errors"] = Json::array({messages::not_an_object(data)});
    return errors;
  }
  RecordValues values;
  for (const Field& f : kind.fields) {
    if (f.read_only) continue;
    auto it = data.find(f.name);
    if (it == data.end()) {
      if (!partial && f.required) errors[f.name] = Json::array({messages::kRequired});
      continue;
    }
    FieldInput in = read_member(f, *it);
    if (!in.ok()) {
      errors[f.name] = Json::array({in.error});
      continue;
    }
    const db::Value& v = *in.value;
    if (!std::holds_alternative<std::nullptr_t>(v)) {
      if (f.type == FieldType::kForeignKey && !lookup.parent_exists(f, v)) {
        errors[f.name] = Json::array({messages::missing_parent(value_text(v))});
        continue;
      }
      if (f.is_unique && lookup.taken(kind, f, v, instance_id)) {
        errors[f.name] = Json::array({messages::unique(f.name, kind.verbose_name)});
        continue;
      }
    }
    values.values.emplace_back(&f, v);
  }
  if (errors.empty() && out) *out = std::move(values);
  return errors;
}

db::Value default_of(const Field& f) {
  if (!f.default_value) return nullptr;
  const Json& d = *f.default_value;
  if (d.is_number_integer()) return d.get<std::int64_t>();
  if (d.is_number()) return d.get<double>();
  if (d.is_boolean()) return std::int64_t{d.get<bool>() ? 1 : 0};
  if (d.is_string()) return d.get<std::string>();
  return nullptr;
}

db::Value value_for_insert(const Field& f, const RecordValues& values) {
  if (const db::Value* v = values.get(f.name)) return *v;
  return default_of(f);
}

}  // namespace vk::rest
