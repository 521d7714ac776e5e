// Declarations of stored record kinds and their JSON shapes.
//
// A RecordKind names a table and the fields of its JSON shape in member order;
// each field says how it is read from a request and written to an answer:
//
//   const RecordKind kind{kActivityTable, "activity", {
//       datetime_field("start_time").unique(),
//       integer_field("duration"),
//       text_field("app", 128)}};
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace vk::rest {

enum class FieldType { kInteger, kReal, kText, kDateTime, kBoolean, kForeignKey };

struct Field {
  std::string name;    // JSON member
  std::string column;  // table column
  FieldType type = FieldType::kText;
  bool read_only = false;  // written in answers, ignored in requests (ids)
  bool required = true;    // must be sent on create and replace
  bool nullable = false;
  bool allow_blank = false;  // texts: "" accepted
  bool is_unique = false;
  int max_length = 0;  // texts, in characters; 0: no limit
  std::optional<std::int64_t> min_value, max_value;
  std::optional<Json> default_value;  // stored when a create leaves the member out
  std::string parent_table;           // foreign keys

  Field& unique() & {
    is_unique = true;
    return *this;
  }
  Field&& unique() && {
    is_unique = true;
    return std::move(*this);
  }
  Field&& null() && {
    nullable = true;
    allow_blank = true;
    required = false;
    return std::move(*this);
  }
  Field&& optional(Json def) && {
    required = false;
    default_value = std::move(def);
    return std::move(*this);
  }
  Field&& range(std::int64_t lo, std::int64_t hi) && {
    min_value = lo;
    max_value = hi;
    return std::move(*this);
  }
  Field&& at_least(std::int64_t lo) && {
    min_value = lo;
    return std::move(*this);
  }
  Field&& readonly() && {
    read_only = true;
    required = false;
    return std::move(*this);
  }
  Field&& col(std::string c) && {
    column = std::move(c);
    return std::move(*this);
  }
};

Field id_field();
Field integer_field(std::string name);
Field real_field(std::string name);
Field text_field(std::string name, int max_length);
Field datetime_field(std::string name);
Field boolean_field(std::string name);
// JSON member `name`, column `name` + "_id", a reference to `parent_table`.
Field foreign_key_field(std::string name, std::string parent_table);

struct RecordKind {
  std::string table;
  std::string verbose_name;  // in messages: "activity"
  std::vector<Field> fields;
  // Rows of the kind are stored only through the activity writer
  // (activities/storage/activity_writer.h), which passes them through the
  // privacy rules: the generic inserts and updates refuse the kind.
  bool writer_only = false;

  const Field* find(const std::string& name) const;
};

}  // namespace vk::rest
