#include "activities/record_writes.h"

namespace vk::activities {
namespace {

// The row a create stores: every stored field, defaults for those left out.
RowValues new_row(const rest::RecordKind& kind, const rest::RecordValues& values) {
  RowValues row;
  for (const auto& f : kind.fields) {
    if (!f.read_only) row.columns.emplace_back(f.column, rest::value_for_insert(f, values));
  }
  return row;
}

// The row of a change: the members sent.
RowValues changed_row(const rest::RecordValues& values) {
  RowValues row;
  for (const auto& [f, v] : values.values) row.columns.emplace_back(f->column, v);
  return row;
}

}  // namespace

std::string create_record(db::Connection& db, ActivityWriter& writer,
                          const rest::RecordSerializer& serializer, RecordTable table,
                          const Json& body) {
  db::Transaction tx(db);
  RowValues row = new_row(serializer.kind(), serializer.validate(body, false, std::nullopt, db));
  const std::int64_t id = writer.insert(table, row);
  tx.commit();
  return *serializer.read_json(db, id);
}

std::string change_record(db::Connection& db, ActivityWriter& writer,
                          const rest::RecordSerializer& serializer, RecordTable table,
                          std::int64_t id, bool partial, const Json& body) {
  db::Transaction tx(db);
  RowValues changes = changed_row(serializer.validate(body, partial, id, db));
  writer.update(table, id, changes);
  tx.commit();
  return *serializer.read_json(db, id);
}

std::string create_records(db::Connection& db, ActivityWriter& writer,
                           const rest::RecordSerializer& serializer, RecordTable table,
                           const Json& list) {
  rest::check_record_count(list);
  db::Transaction tx(db);
  std::vector<RowValues> rows;
  for (const auto& values : rest::check_all(db, serializer, list)) {
    rows.push_back(new_row(serializer.kind(), values));
  }
  const std::vector<std::int64_t> ids = writer.insert_all(table, rows);
  rest::JsonWriter w;
  if (ids.empty()) {
    w.begin_array();
    w.end_array();
  } else {
    serializer.write_range(w, db, ids.front(), ids.back());
  }
  tx.commit();
  return w.take();
}

}  // namespace vk::activities
