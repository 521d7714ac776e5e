// The audio activity JSON shapes.
//
// AudioActivitySerializer: id, start_time, end_time, duration, start_app,
//   start_title, longest_app, longest_title, another_app, another_title,
//   selected, show_policy; date-times in the record form (ISO 8601, display zone).
// CreateAudioActivityListSerializer: a list of the same, stored in one batch.
// FormattedAudioActivitySerializer: the same members, date-times as
//   "%Y-%m-%d %H:%M:%S" in the display zone ("" when absent).
#pragma once

#include <string>

#include "activities/storage/activity_writer.h"
#include "common/json.h"
#include "rest/json_writer.h"
#include "rest/record_serializer.h"

namespace vk::activities {

class AudioActivitySerializer : public rest::RecordSerializer {
 public:
  AudioActivitySerializer();
};

class CreateAudioActivityListSerializer {
 public:
  // Validates every record and stores all in one batch through `writer`;
  // see create_records (record_writes.h).
  static std::string create(db::Connection& db, ActivityWriter& writer, const Json& list);
};

class FormattedAudioActivitySerializer {
 public:
  // Writes the current row of `st`, whose columns are the audio select list.
  static void write(rest::JsonWriter& w, const db::Statement& st);
};

}  // namespace vk::activities
