#include "ai/predictor_records.h"

#include <stdexcept>

#include "activities/storage/tables.h"
#include "common/sqlite.h"

namespace vk::ai {
namespace {

using activities::kPredictorTable;

std::string table() { return db::quote_ident(kPredictorTable); }

std::optional<Instant> stored_time(db::Statement& st, int col) {
  if (st.is_null(col)) return std::nullopt;
  auto t = parse_stored(st.get_text_view(col));
  if (!t)
    throw std::runtime_error("a stored predictor date-time does not parse: " + st.get_text(col));
  return t;
}

std::optional<std::string> stored_text(const std::optional<Instant>& t) {
  return t ? std::optional<std::string>(format_stored(*t)) : std::nullopt;
}

const char* kRecordColumns =
    "\"id\", \"p_id\", \"name\", \"created_dtime\", \"data_start\", \"data_end\", "
    "\"num_of_labels\", \"num_of_learning_data\", \"score\", \"using\"";

ActivityPredictorRecord read_record(db::Statement& st) {
  ActivityPredictorRecord r;
  r.id = st.get_int(0);
  r.p_id = st.get_int(1);
  r.name = st.get_optional_text(2);
  auto created = stored_time(st, 3);
  if (!created) throw std::runtime_error("a predictor record has no creation time");
  r.created_dtime = *created;
  r.data_start = stored_time(st, 4);
  r.data_end = stored_time(st, 5);
  r.num_of_labels = st.get_int(6);
  r.num_of_learning_data = st.get_int(7);
  r.score = st.get_optional_text(8);
  r.using_ = st.get_int(9) != 0;
  return r;
}

}  // namespace

std::optional<ActivityPredictorRecord> find_predictor_record(db::Connection& db, std::int64_t id) {
  auto st = db.prepare(std::string("SELECT ") + kRecordColumns + " FROM " + table() +
                       " WHERE \"id\" = ?1");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return read_record(st);
}

std::vector<ActivityPredictorRecord> list_predictor_records(db::Connection& db,
                                                            std::optional<std::int64_t> p_id) {
  std::string sql = std::string("SELECT ") + kRecordColumns + " FROM " + table();
  sql += p_id ? " WHERE \"p_id\" = ?1 ORDER BY \"created_dtime\" DESC, \"id\" DESC"
              : " ORDER BY \"id\"";
  auto st = db.prepare(sql);
  if (p_id) st.bind(1, *p_id);
  std::vector<ActivityPredictorRecord> out;
  while (st.step()) out.push_back(read_record(st));
  return out;
}

std::optional<std::string> name_in_use(db::Connection& db, std::int64_t p_id) {
  auto st =
      db.prepare("SELECT \"name\" FROM " + table() + " WHERE \"p_id\" = ?1 AND \"using\" LIMIT 2");
  st.bind(1, p_id);
  if (!st.step()) return std::nullopt;
  std::string name = st.get_text(0);
  if (st.step()) return std::nullopt;  // more than one in use
  return name;
}

std::optional<std::int64_t> find_predictor_id(db::Connection& db, std::int64_t p_id,
                                              const std::string& name) {
  auto st = db.prepare("SELECT \"id\" FROM " + table() +
                       " WHERE \"p_id\" = ?1 AND \"name\" = ?2 ORDER BY \"id\" LIMIT 1");
  st.bind(1, p_id).bind(2, name);
  if (!st.step()) return std::nullopt;
  return st.get_int(0);
}

std::int64_t insert_predictor_record(db::Connection& db, const ActivityPredictorRecord& r) {
  auto st = db.prepare(
      "INSERT INTO " + table() +
      " (\"p_id\", \"name\", \"created_dtime\", \"num_of_labels\", \"num_of_learning_data\","
      " \"score\", \"using\", \"data_start\", \"data_end\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0,"
      " ?7, ?8)");
  st.bind(1, r.p_id).bind(2, r.name).bind(3, format_stored(r.created_dtime));
  st.bind(4, r.num_of_labels).bind(5, r.num_of_learning_data).bind(6, r.score);
  st.bind(7, stored_text(r.data_start)).bind(8, stored_text(r.data_end));
  st.run();
  return db.last_insert_rowid();
}

void delete_predictor_record(db::Connection& db, std::int64_t id) {
  db.prepare("DELETE FROM " + table() + " WHERE \"id\" = ?1").bind(1, id).run();
}

void use_predictor_record(db::Connection& db, const ActivityPredictorRecord& record) {
  db::Transaction tx(db);
  db.prepare("UPDATE " + table() + " SET \"using\" = 0 WHERE \"p_id\" = ?1 AND \"using\"")
      .bind(1, record.p_id)
      .run();
  db.prepare("UPDATE " + table() + " SET \"using\" = 1 WHERE \"id\" = ?1").bind(1, record.id).run();
  tx.commit();
}

}  // namespace vk::ai
