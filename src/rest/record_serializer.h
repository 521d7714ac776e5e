// Reads a record kind's JSON shape into stored values (with the uniqueness and
// reference checks that need the database) and writes stored rows back out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/sqlite.h"
#include "rest/json_writer.h"
#include "rest/record_check.h"
#include "rest/record_kind.h"

namespace vk::rest {

class RecordSerializer {
 public:
  explicit RecordSerializer(const RecordKind& kind) : kind_(kind) {}
  const RecordKind& kind() const { return kind_; }

  // check_record() against the live database.
  Json check(const Json& data, bool partial, std::optional<std::int64_t> instance_id,
             db::Connection& db, RecordValues* out) const;
  // check(), raising ValidationError on any error.
  RecordValues validate(const Json& data, bool partial, std::optional<std::int64_t> instance_id,
                        db::Connection& db) const;

  // Inserts one record, filling defaults; answers its id. A kind whose rows
  // only the activity writer stores (RecordKind::writer_only) is refused
  // (std::logic_error), here and by insert_many() and update().
  std::int64_t insert(db::Connection& db, const RecordValues& values) const;
  // Inserts all records with multi-row statements (the caller holds the
  // transaction); answers the id of the first, the rest follow in order.
  std::int64_t insert_many(db::Connection& db, const std::vector<RecordValues>& records) const;
  void update(db::Connection& db, std::int64_t id, const RecordValues& values) const;

  // The SELECT list of the shape's columns, in member order.
  std::string select_list() const;
  // Writes the record held by the current row of `st`, whose columns from
  // `first` on are select_list().
  void write(JsonWriter& w, const db::Statement& st, int first = 0) const;
  // The stored record `id` as JSON text, or nothing when it does not exist.
  std::optional<std::string> read_json(db::Connection& db, std::int64_t id) const;
  // The stored records `first` to `last` (ids), ascending, as a JSON array.
  void write_range(JsonWriter& w, db::Connection& db, std::int64_t first, std::int64_t last) const;

 private:
  std::vector<const Field*> stored_fields() const;
  const RecordKind& kind_;
};

// Writes one stored column value of `field` (type-directed: date-times in the
// record form, reals always with a decimal point, booleans as true/false).
void write_stored(JsonWriter& w, const Field& field, const db::Statement& st, int col);

}  // namespace vk::rest

namespace vk::rest {

// The most records one list body may create. The watchers send at most a few
// hundred at once; the bound keeps the work and the error answer of one
// request (one small error object per element) within some tens of MiB.
inline constexpr std::size_t kMaxRecordsPerPost = 50'000;

// Throws ValidationError under `non_field_errors` when the array `list` holds
// more than kMaxRecordsPerPost elements.
void check_record_count(const Json& list);

// Checks every element of the array `list` (uniqueness against stored rows;
// elements are not compared with each other); answers their values in order.
// Any element failing: ValidationError with one error object per element ({}
// for valid ones). A list beyond kMaxRecordsPerPost is refused as
// check_record_count() does.
std::vector<RecordValues> check_all(db::Connection& db, const RecordSerializer& serializer,
                                    const Json& list);

// Validates every element of the array `list` (uniqueness against stored rows;
// elements are not compared with each other), then stores all of them in one
// transaction and answers the stored records as a JSON array text, in the
// order sent. Any element failing: ValidationError with one error object per
// element ({} for valid ones); nothing stored. A list beyond
// kMaxRecordsPerPost is refused as check_record_count() does. A refusal by the database (two
// elements with the same unique value) rolls everything back and propagates.
std::string create_all(db::Connection& db, const RecordSerializer& serializer, const Json& list);

}  // namespace vk::rest
