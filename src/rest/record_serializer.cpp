#include "rest/record_serializer.h"

#include <stdexcept>

#include "common/datetime.h"
#include "rest/errors.h"
#include "rest/field_input.h"

namespace vk::rest {
namespace {

// The uniqueness and references of records in the live database.
class SqliteLookup final : public RecordLookup {
 public:
  explicit SqliteLookup(db::Connection& db) : db_(db) {}
  bool taken(const RecordKind& kind, const Field& f, const db::Value& v,
             std::optional<std::int64_t> except) override {
    std::string sql = "SELECT 1 FROM " + db::quote_ident(kind.table) + " WHERE " +
                      db::quote_ident(f.column) + " = ?";
    if (except) sql += " AND \"id\" <> ?";
    auto st = db_.prepare(sql + " LIMIT 1");
    st.bind(1, v);
    if (except) st.bind(2, *except);
    return st.step();
  }
  bool parent_exists(const Field& f, const db::Value& v) override {
    auto st = db_.prepare("SELECT 1 FROM " + db::quote_ident(f.parent_table) + " WHERE \"id\" = ?");
    st.bind(1, v);
    return st.step();
  }

 private:
  db::Connection& db_;
};

void refuse_writer_only(const RecordKind& kind) {
  if (kind.writer_only) {
    throw std::logic_error("rows of " + kind.table + " are written by the activity writer only");
  }
}

}  // namespace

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
  SqliteLookup lookup(db);
  return check_record(kind_, data, partial, instance_id, lookup, out);
}

RecordValues RecordSerializer::validate(const Json& data, bool partial,
                                        std::optional<std::int64_t> instance_id,
                                        db::Connection& db) const {
  RecordValues values;
  Json errors = check(data, partial, instance_id, db, &values);
  if (!errors.empty()) throw ValidationError(std::move(errors));
  return values;
}

std::int64_t RecordSerializer::insert(db::Connection& db, const RecordValues& values) const {
  return insert_many(db, {values});
}

std::int64_t RecordSerializer::insert_many(db::Connection& db,
                                           const std::vector<RecordValues>& records) const {
  refuse_writer_only(kind_);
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
      for (const Field* f : fields) st.bind(++p, value_for_insert(*f, records[start + r]));
    }
    st.run();
    std::int64_t last = db.last_insert_rowid();
    if (!first) first = last - static_cast<std::int64_t>(n) + 1;
  }
  return first.value_or(0);
}

void RecordSerializer::update(db::Connection& db, std::int64_t id,
                              const RecordValues& values) const {
  refuse_writer_only(kind_);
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

void RecordSerializer::write_range(JsonWriter& w, db::Connection& db, std::int64_t first,
                                   std::int64_t last) const {
  auto st = db.prepare("SELECT " + select_list() + " FROM " + db::quote_ident(kind_.table) +
                       " WHERE \"id\" BETWEEN ? AND ? ORDER BY \"id\"");
  st.bind(1, first).bind(2, last);
  w.begin_array();
  while (st.step()) write(w, st);
  w.end_array();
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

std::vector<RecordValues> check_all(db::Connection& db, const RecordSerializer& serializer,
                                    const Json& list) {
  check_record_count(list);
  std::vector<RecordValues> records(list.size());
  Json errors = Json::array();
  bool failed = false;
  for (size_t i = 0; i < list.size(); ++i) {
    Json e = serializer.check(list[i], false, std::nullopt, db, &records[i]);
    failed = failed || !e.empty();
    errors.push_back(std::move(e));
  }
  if (failed) throw ValidationError(std::move(errors));
  return records;
}

std::string create_all(db::Connection& db, const RecordSerializer& serializer, const Json& list) {
  check_record_count(list);
  db::Transaction tx(db);
  std::vector<RecordValues> records = check_all(db, serializer, list);
  JsonWriter w;
  if (records.empty()) {
    w.begin_array();
    w.end_array();
  } else {
    std::int64_t first = serializer.insert_many(db, records);
    serializer.write_range(w, db, first, first + static_cast<std::int64_t>(records.size()) - 1);
  }
  tx.commit();
  return w.take();
}

}  // namespace vk::rest
