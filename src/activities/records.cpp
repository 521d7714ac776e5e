#include "activities/records.h"

#include "activities/storage/activity_writer.h"

namespace vk::activities {

using namespace vk::rest;

const RecordKind& activity_kind() {
  static const RecordKind kind{kActivityTable,
                               "activity",
                               {
                                   datetime_field("start_time").unique(),
                                   integer_field("duration"),
                                   real_field("distance_x"),
                                   real_field("distance_y"),
                                   integer_field("strokes"),
                                   integer_field("scrolls"),
                                   text_field("app", kAppChars),
                                   text_field("title", kTitleChars),
                               },
                               /*writer_only=*/true};
  return kind;
}

const RecordKind& audio_activity_kind() {
  static const RecordKind kind{kAudioActivityTable,
                               "audio activity",
                               {
                                   id_field(),
                                   datetime_field("start_time").unique(),
                                   datetime_field("end_time").unique(),
                                   integer_field("duration"),
                                   text_field("start_app", kAppChars),
                                   text_field("start_title", kTitleChars),
                                   text_field("longest_app", kAppChars).null(),
                                   text_field("longest_title", kTitleChars).null(),
                                   text_field("another_app", kAppChars).null(),
                                   text_field("another_title", kTitleChars).null(),
                                   integer_field("selected").optional(0).range(0, 2),
                                   integer_field("show_policy").optional(0).range(0, 2),
                               },
                               /*writer_only=*/true};
  return kind;
}

const RecordKind& system_settings_kind() {
  static const RecordKind kind{kSystemSettingsTable,
                               "system settings",
                               {
                                   id_field(),
                                   text_field("role", 32).optional("default"),
                                   integer_field("audio_activity_policy").optional(0).range(0, 3),
                                   integer_field("duration_threshold").optional(10),
                                   integer_field("strokes_threshold").optional(10),
                                   integer_field("distance_threshold").optional(1000),
                               }};
  return kind;
}

}  // namespace vk::activities
