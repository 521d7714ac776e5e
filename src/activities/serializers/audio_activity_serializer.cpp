#include "activities/serializers/audio_activity_serializer.h"

#include "activities/record_writes.h"
#include "activities/records.h"
#include "common/datetime.h"

namespace vk::activities {

AudioActivitySerializer::AudioActivitySerializer() : RecordSerializer(audio_activity_kind()) {}

std::string CreateAudioActivityListSerializer::create(db::Connection& db, ActivityWriter& writer,
                                                      const Json& list) {
  return create_records(db, writer, AudioActivitySerializer(), RecordTable::kAudioActivity, list);
}

void FormattedAudioActivitySerializer::write(rest::JsonWriter& w, const db::Statement& st) {
  w.begin_object();
  int col = 0;
  for (const auto& f : audio_activity_kind().fields) {
    w.key(f.name);
    if (f.type == rest::FieldType::kDateTime) {
      std::optional<Instant> t;
      if (!st.is_null(col)) t = parse_stored(st.get_text_view(col));
      w.value(t ? format_display(*t) : std::string());
    } else {
      rest::write_stored(w, f, st, col);
    }
    ++col;
  }
  w.end_object();
}

}  // namespace vk::activities
