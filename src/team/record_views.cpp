#include "team/record_views.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "activities/modules/longest_duration.h"
#include "activities/records.h"
#include "activities/serializers/audio_settings_serializer.h"
#include "common/datetime.h"
#include "rest/errors.h"
#include "rest/field_input.h"
#include "rest/json_writer.h"
#include "rest/record_check.h"
#include "rest/record_serializer.h"

namespace vk::team {
namespace {

using rest::Field;
using rest::FieldType;
using rest::RecordKind;

using activities::RecordTable;
using activities::RowValues;

// The uniqueness a record's checks ask of the user's rows.
class UserLookup final : public rest::RecordLookup {
 public:
  explicit UserLookup(UserRows& rows) : rows_(rows) {}
  bool taken(const RecordKind& kind, const Field& f, const db::Value& v,
             std::optional<std::int64_t> except) override {
    return rows_.taken(kind, f, v, except);
  }
  bool parent_exists(const Field&, const db::Value&) override {
    throw std::logic_error("the record kinds of the collecting server refer to no table");
  }

 private:
  UserRows& rows_;
};

// The record `data` as a row of `kind` to store (rest::check_record's
// errors, else its values): `current` is the stored record a PATCH changes
// (members not sent keep its values), else members left out take their
// defaults; `id`: the record left out of the uniqueness checks.
Json check(const RecordKind& kind, const Json& data, const StoredRow* current,
           std::optional<std::int64_t> id, UserRows& rows, StoredRow* out) {
  UserLookup lookup(rows);
  rest::RecordValues values;
  Json errors = rest::check_record(kind, data, current != nullptr, id, lookup, &values);
  if (!errors.empty()) return errors;
  StoredRow row;
  for (const Field& f : kind.fields) {
    if (f.read_only) continue;
    if (const db::Value* sent = values.get(f.name)) {
      row.push_back(*sent);
    } else if (current) {
      row.push_back((*current)[row.size()]);
    } else {
      row.push_back(rest::default_of(f));
    }
  }
  *out = std::move(row);
  return errors;
}

StoredRow validate(const RecordKind& kind, const Json& data, const StoredRow* current,
                   std::optional<std::int64_t> id, UserRows& rows) {
  StoredRow row;
  Json errors = check(kind, data, current, id, rows, &row);
  if (!errors.empty()) throw rest::ValidationError(std::move(errors));
  return row;
}

// A stored row of `kind` as the writer takes it, and back.
RowValues row_values(const RecordKind& kind, const StoredRow& row) {
  RowValues out;
  std::size_t i = 0;
  for (const Field& f : kind.fields) {
    if (!f.read_only) out.columns.emplace_back(f.column, row[i++]);
  }
  return out;
}
StoredRow stored_row(const RecordKind& kind, const RowValues& values) {
  StoredRow out;
  for (const Field& f : kind.fields) {
    if (f.read_only) continue;
    const db::Value* v = values.find(f.column);
    out.push_back(v ? *v : db::Value(nullptr));
  }
  return out;
}

void write_value(rest::JsonWriter& w, const Field& f, const db::Value& v) {
  if (std::holds_alternative<std::nullptr_t>(v)) {
    w.null();
  } else if (auto i = std::get_if<std::int64_t>(&v)) {
    if (f.type == FieldType::kBoolean) {
      w.value(*i != 0);
    } else {
      w.value(*i);
    }
  } else if (auto d = std::get_if<double>(&v)) {
    w.value(*d);
  } else if (auto s = std::get_if<std::string>(&v)) {
    if (f.type == FieldType::kDateTime) {
      auto t = parse_stored(*s);
      if (t) {
        w.value(format_iso(*t));
      } else {
        w.null();
      }
    } else {
      w.value(*s);
    }
  } else {
    w.null();
  }
}

// A record in the JSON shape of `kind`, its id (when the shape has one)
// from `id`; a real number is written as one even when it came as a whole number.
void write_row(rest::JsonWriter& w, const RecordKind& kind, std::int64_t id, const StoredRow& row) {
  w.begin_object();
  std::size_t i = 0;
  for (const Field& f : kind.fields) {
    w.key(f.name);
    if (f.read_only) {
      w.value(id);
      continue;
    }
    const db::Value& v = row[i++];
    if (f.type == FieldType::kReal && std::holds_alternative<std::int64_t>(v)) {
      w.value(static_cast<double>(std::get<std::int64_t>(v)));
    } else {
      write_value(w, f, v);
    }
  }
  w.end_object();
}

std::string row_json(const RecordKind& kind, std::int64_t id, const StoredRow& row) {
  rest::JsonWriter w;
  write_row(w, kind, id, row);
  return w.take();
}

// A start time taken by a request that ran at the same moment is refused as
// a start time taken before.
[[noreturn]] void refuse_taken(const RecordKind& kind) {
  const Field& first_unique = *std::find_if(kind.fields.begin(), kind.fields.end(),
                                            [](const Field& f) { return f.is_unique; });
  Json errors = Json::object();
  errors[first_unique.name] =
      Json::array({rest::messages::unique(first_unique.name, kind.verbose_name)});
  throw rest::ValidationError(std::move(errors));
}

RecordTable table_of(const RecordKind& kind) {
  return &kind == &activities::activity_kind() ? RecordTable::kActivity
                                               : RecordTable::kAudioActivity;
}

// Stores `row` through the writer; answers the record as stored.
std::string insert_one(const RecordKind& kind, activities::ActivityWriter& writer,
                       const StoredRow& row) {
  RowValues values = row_values(kind, row);
  try {
    const std::int64_t id = writer.insert(table_of(kind), values);
    return row_json(kind, id, stored_row(kind, values));
  } catch (const pg::PgError& e) {
    if (!e.unique_violation()) throw;
    refuse_taken(kind);
  }
}

// A list body: every element checked against the stored rows, then all
// stored in one transaction; any refusal stores nothing.
rest::Response create_list(UserRows& rows, activities::ActivityWriter& writer,
                           const RecordKind& kind, const Json& list) {
  rest::check_record_count(list);
  std::vector<StoredRow> stored(list.size());
  Json errors = Json::array();
  bool failed = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Json e = check(kind, list[i], nullptr, std::nullopt, rows, &stored[i]);
    failed = failed || !e.empty();
    errors.push_back(std::move(e));
  }
  if (failed) throw rest::ValidationError(std::move(errors));
  std::vector<RowValues> values;
  values.reserve(stored.size());
  for (const auto& row : stored) values.push_back(row_values(kind, row));
  // Two elements with the same start time: the database refuses the second,
  // nothing is stored and the request fails (500).
  pg::Transaction tx(rows.connection());
  const std::vector<std::int64_t> ids = writer.insert_all(table_of(kind), values);
  tx.commit();
  rest::JsonWriter w;
  w.begin_array();
  for (std::size_t i = 0; i < values.size(); ++i) {
    write_row(w, kind, ids[i], stored_row(kind, values[i]));
  }
  w.end_array();
  return rest::Response::json_text(201, w.take());
}

std::optional<std::int64_t> id_of(const std::string& segment) {
  std::int64_t id = 0;
  auto [p, ec] = std::from_chars(segment.data(), segment.data() + segment.size(), id);
  if (ec != std::errc() || p != segment.data() + segment.size() || segment.empty()) {
    return std::nullopt;
  }
  return id;
}

Json stored_settings(UserRows& rows) {
  if (auto text = rows.audio_settings()) return Json::parse(*text);
  return activities::AudioSettings{}.to_json();
}

}  // namespace

rest::Response list_activities(rest::RequestContext&, UserRows& rows) {
  const RecordKind& kind = activities::activity_kind();
  rest::JsonWriter w;
  w.begin_array();
  for (const auto& [id, row] : rows.all(kind)) write_row(w, kind, id, row);
  w.end_array();
  return rest::Response::json_text(200, w.take());
}

rest::Response create_activity(rest::RequestContext& ctx, UserRows& rows,
                               activities::ActivityWriter& writer) {
  const RecordKind& kind = activities::activity_kind();
  const Json& body = ctx.data();
  if (body.is_array()) {
    throw rest::ValidationError::non_field(rest::messages::not_an_object(body));
  }
  StoredRow row = validate(kind, body, nullptr, std::nullopt, rows);
  return rest::Response::json_text(201, insert_one(kind, writer, row));
}

rest::Response bulk_create_activities(rest::RequestContext& ctx, UserRows& rows,
                                      activities::ActivityWriter& writer) {
  const Json& body = ctx.data();
  if (!body.is_array()) return create_activity(ctx, rows, writer);
  return create_list(rows, writer, activities::activity_kind(), body);
}

rest::Response activity_by_id(rest::RequestContext& ctx, UserRows& rows,
                              activities::ActivityWriter& writer, const std::string& segment) {
  const RecordKind& kind = activities::activity_kind();
  const std::string& method = ctx.request().method;
  if (method != "GET" && method != "PUT" && method != "PATCH" && method != "DELETE") {
    throw rest::MethodNotAllowed(method);
  }
  auto id = id_of(segment);
  if (!id) throw rest::NotFound();
  auto current = rows.find(kind, *id);
  if (!current) throw rest::NotFound();
  if (method == "GET") return rest::Response::json_text(200, row_json(kind, *id, *current));
  if (method == "DELETE") {
    rows.remove(kind, *id);
    return rest::Response::no_content();
  }
  StoredRow row = validate(kind, ctx.data(), method == "PATCH" ? &*current : nullptr, *id, rows);
  RowValues values = row_values(kind, row);
  try {
    if (!writer.update(table_of(kind), *id, values)) throw rest::NotFound();  // deleted meanwhile
  } catch (const pg::PgError& e) {
    if (!e.unique_violation()) throw;
    refuse_taken(kind);
  }
  return rest::Response::json_text(200, row_json(kind, *id, stored_row(kind, values)));
}

rest::Response create_audio_activities(rest::RequestContext& ctx, UserRows& rows,
                                       activities::ActivityWriter& writer) {
  const RecordKind& kind = activities::audio_activity_kind();
  Json body = ctx.take_data();
  if (body.is_array()) {
    rest::check_record_count(body);
    for (auto& record : body) activities::complete_sent_audio(rows, record);
    return create_list(rows, writer, kind, body);
  }
  activities::complete_sent_audio(rows, body);
  StoredRow row = validate(kind, body, nullptr, std::nullopt, rows);
  return rest::Response::json_text(201, insert_one(kind, writer, row));
}

rest::Response daemon_settings(rest::RequestContext& ctx, UserRows& rows) {
  const std::string& method = ctx.request().method;
  const bool audio = ctx.query("file").value_or("") == "audio";
  if (method == "GET") {
    if (!audio) return rest::Response::json(200, activities::AudioSettingsSerializer::empty_view());
    return rest::Response::json(200,
                                activities::AudioSettingsSerializer::view(stored_settings(rows)));
  }
  if (method != "PUT" && method != "PATCH") throw rest::MethodNotAllowed(method);
  if (!audio) throw rest::NotFound();
  const Json& changes = ctx.data();
  activities::AudioSettingsSerializer::check_change(changes);
  Json settings = stored_settings(rows);
  for (auto it = changes.begin(); it != changes.end(); ++it) settings[it.key()] = it.value();
  rows.set_audio_settings(dump_compact(settings));
  return rest::Response::json(200, activities::AudioSettingsSerializer::view(settings));
}

}  // namespace vk::team
