// The writes of the window and audio record endpoints: a body is checked by
// its kind's serializer (rest/record_check.h) and stored through an activity
// writer (storage/activity_writer.h), which applies the privacy rules; the
// answer is the record as stored, in the serializer's shape.
//
// Each runs in one transaction of its own on `db`, the writer's connection.
#pragma once

#include <cstdint>
#include <string>

#include "activities/storage/activity_writer.h"
#include "common/json.h"
#include "rest/record_serializer.h"

namespace vk::activities {

// Creates the record `body`; ValidationError when it is refused.
std::string create_record(db::Connection& db, ActivityWriter& writer,
                          const rest::RecordSerializer& serializer, RecordTable table,
                          const Json& body);

// Replaces (or changes, `partial`) the stored record `id` from `body`.
std::string change_record(db::Connection& db, ActivityWriter& writer,
                          const rest::RecordSerializer& serializer, RecordTable table,
                          std::int64_t id, bool partial, const Json& body);

// A list body, all or nothing, with the checks and answers of
// rest::create_all: the stored records as a JSON array, in the order sent.
std::string create_records(db::Connection& db, ActivityWriter& writer,
                           const rest::RecordSerializer& serializer, RecordTable table,
                           const Json& list);

}  // namespace vk::activities
