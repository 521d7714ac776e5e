#include "rest/record_serializer.h"

#include "common/datetime.h"
#include "rest/errors.h"
#include "rest/field_input.h"

namespace vk::rest {
namespace {

std::string value_text(const db::Value& v) {
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "";
}

bool exists(db::Connection& db, const std::string& sql, const db::Value& v,
            std::optional<std::int64_t> except) {
  auto st = db.prepare(sql);
  st.bind(1, v);
  if (except) st.bind(2, *except);
  return st.step();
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

std::vector<const Field*> RecordSerializer::stored_fields() const {
  std::vector<const Field*> out;
  for (const auto& f : kind_.fields) {
    if (!f.read_only) out.push_back(&f);
  }
  return out;
}

Json RecordSerializer::check(const Json& data, bool partial,
                             std::optional<std::int64_t> instance_id, db::Connection& db,
                             RecordValues* out) const {
  Json errors = Json::object();
  if (!data.is_object()) {
    errors["non_field_errors"] = Json::array({messages::not_an_object(data)});
    return errors;
  }
  RecordValues values;
  for (const Field* f : stored_fields()) {
    auto it = data.find(f->name);
    if (it == data.end()) {
      if (!partial && f->required) errors[f->name] = Json::array({messages::kRequired});
      continue;
    }
    FieldInput in = read_member(*f, *it);
    if (!in.ok()) {
      errors[f->name] = Json::array({in.error});
      continue;
    }
    const db::Value& v = *in.value;
    if (!std::holds_alternative<std::nullptr_t>(v)) {
      if (f->type == FieldType::kForeignKey &&
          !exists(db, "SELECT 1 FROM " + db::quote_ident(f->parent_table) + " WHERE \"id\" = ?", v,
                  std::nullopt)) {
        errors[f->name] = Json::array({messages::missing_parent(value_text(v))});
        continue;
      }
      if (f->is_unique) {
        std::string sql = "SELECT 1 FROM " + db::quote_ident(kind_.table) + " WHERE " +
                          db::quote_ident(f->column) + " = ?";
        if (instance_id) sql += " AND \"id\" <> ?";
        if (exists(db, sql + " LIMIT 1", v, instance_id)) {
          errors[f->name] = Json::array({messages::unique(f->name, kind_.verbose_name)});
          continue;
        }
      }
    }
    values.values.emplace_back(f, v);
  }
  if (errors.empty() && out) *out = std::move(values);
  return errors;
}

RecordValues RecordSerializer::validate(const Json& data, bool partial,
                                        std::optional<std::int64_t> instance_id,
                                        db::Connection& db) const {
  RecordValues values;
  Json errors = check(data, partial, instance_id, db, &values);
  if (!errors.empty()) throw ValidationError(std::move(errors));
  return values;
}

namespace {

// The value a create stores for `f`: the one sent, the default, or null.
db::Value value_for_insert(const Field* f, const RecordValues& values) {
  if (const db::Value* v = values.get(f->name)) return *v;
  if (f->default_value) {
    const Json& d = *f->default_value;
    if (d.is_number_integer()) return d.get<std::int64_t>();
    if (d.is_number()) return d.get<double>();
    if (d.is_boolean()) return std::int64_t{d.get<bool>() ? 1 : 0};
    if (d.is_string()) return d.get<std::string>();
  }
  return nullptr;
}

}  // namespace

std::int64_t RecordSerializer::insert(db::Connection& db, const RecordValues& values) const {
  return insert_many(db, {values});
}

std::int64_t RecordSerializer::insert_many(db::Connection& db,
                                           const std::vector<RecordValues>& records) const {
  const auto fields = stored_fields();
  std::string head = "INSERT INTO " + db::quote_ident(kind_.table) + " (";
  std::string row = "(";
  for (size_t i = 0; i < fields.size(); ++i) {
    head += (i ? ", " : "") + db::quote_ident(fields[i]->column);
    row += i ? ", ?" : "?";
  }
  head += ") VALUES ";
  row += ")";
  // Stay well below SQLite's limit of bound parameters per statement.
  const size_t per_statement = std::max<size_t>(1, 30000 / std::max<size_t>(1, fields.size()));
  std::optional<std::int64_t> first;
  for (size_t start = 0; start < records.size(); start += per_statement) {
    size_t n = std::min(per_statement, records.size() - start);
    std::string sql = head;
    for (size_t r = 0; r < n; ++r) sql += (r ? ", " : "") + row;
    auto st = db.prepare(sql);
    int p = 0;
    for (size_t r = 0; r < n; ++r) {
      for (const Field* f : fields) st.bind(++p, value_for_insert(f, records[start + r]));
    }
    st.run();
    std::int64_t last = db.last_insert_rowid();
    if (!first) first = last - static_cast<std::int64_t>(n) + 1;
  }
  return first.value_or(0);
}

void RecordSerializer::update(db::Connection& db, std::int64_t id,
                              const RecordValues& values) const {
  if (values.values.empty()) return;
  std::string sql = "UPDATE " + db::quote_ident(kind_.table) + " SET ";
  for (size_t i = 0; i < values.values.size(); ++i) {
    sql += (i ? ", " : "") + db::quote_ident(values.values[i].first->column) + " = ?";
  }
  sql += " WHERE \"id\" = ?";
  auto st = db.prepare(sql);
  int p = 0;
  for (const auto& [f, v] : values.values) st.bind(++p, v);
  st.bind(++p, id);
  st.run();
}

std::string RecordSerializer::select_list() const {
  std::string out;
  for (const auto& f : kind_.fields) {
    if (!out.empty()) out += ", ";
    out += db::quote_ident(f.column);
  }
  return out;
}

void write_stored(JsonWriter& w, const Field& f, const db::Statement& st, int col) {
  if (st.is_null(col)) {
    w.null();
    return;
  }
  switch (f.type) {
    case FieldType::kInteger:
    case FieldType::kForeignKey:
      w.value(st.get_int(col));
      break;
    case FieldType::kReal:
      w.value(st.get_double(col));
      break;
    case FieldType::kBoolean:
      w.value(st.get_int(col) != 0);
      break;
    case FieldType::kDateTime: {
      auto t = parse_stored(st.get_text_view(col));
      if (t) {
        w.value(format_iso(*t));
      } else {
        w.null();
      }
      break;
    }
    case FieldType::kText:
      w.value(st.get_text_view(col));
      break;
  }
}

void RecordSerializer::write(JsonWriter& w, const db::Statement& st, int first) const {
  w.begin_object();
  int col = first;
  for (const auto& f : kind_.fields) {
    w.key(f.name);
    write_stored(w, f, st, col++);
  }
  w.end_object();
}

std::optional<std::string> RecordSerializer::read_json(db::Connection& db, std::int64_t id) const {
  auto st = db.prepare("SELECT " + select_list() + " FROM " + db::quote_ident(kind_.table) +
                       " WHERE \"id\" = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  JsonWriter w;
  write(w, st);
  return w.take();
}

}  // namespace vk::rest

namespace vk::rest {

void check_record_count(const Json& list) {
  if (list.size() > kMaxRecordsPerPost) {
    throw ValidationError::non_field("一度に登録できる記録は " +
                                     std::to_string(kMaxRecordsPerPost) + " 件までです（" +
                                     std::to_string(list.size()) + " 件が送られました）。");
  }
}

std::string create_all(db::Connection& db, const RecordSerializer& serializer, const Json& list) {
  check_record_count(list);
  db::Transaction tx(db);
  std::vector<RecordValues> records(list.size());
  Json errors = Json::array();
  bool failed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    Json e = serializer.check(list[i], false, std::nullopt, db, &records[i]);
    failed = failed || !e.empty();
    errors.push_back(std::move(e));
  }
  if (failed) throw ValidationError(std::move(errors));
  JsonWriter w;
  w.begin_array();
  if (!records.empty()) {
    std::int64_t first = serializer.insert_many(db, records);
    auto st = db.prepare("SELECT " + serializer.select_list() + " FROM " +
                         db::quote_ident(serializer.kind().table) +
                         " WHERE \"id\" BETWEEN ? AND ? ORDER BY \"id\"");
    st.bind(1, first).bind(2, first + static_cast<std::int64_t>(records.size()) - 1);
    while (st.step()) serializer.write(w, st);
  }
  w.end_array();
  tx.commit();
  return w.take();
}

}  // namespace vk::rest
