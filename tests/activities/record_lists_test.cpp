// Lists that can answer a whole year (time_period, the record list of
// /api/Activity/, the audio list) are written straight from the store in
// pieces: the bytes must be those of the list written whole, streamed or not.
#include <date/date.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "activities/serializers/activity_serializer.h"
#include "activities/serializers/audio_activity_serializer.h"
#include "activities/storage/activity_rows.h"
#include "backend/api_test_support.h"
#include "common/datetime.h"
#include "rest/json_writer.h"
#include "rest/url.h"

namespace vk::testing {
namespace {

using namespace std::chrono;
using activities::ActivitySerializer;
using activities::AudioActivitySerializer;
using activities::FormattedAudioActivitySerializer;

// 2024-01-01 00:00:00 UTC.
const Instant kYearStart = date::sys_days{date::year{2024} / 1 / 1};

class RecordListsTest : public ApiTest {
 protected:
  // A year of window rows (every 3 hours, some with microseconds, Japanese
  // titles with quotes and backslashes, every 7th a blank period) and of
  // audio rows (one a day).
  void SetUp() override {
    ApiTest::SetUp();
    auto c = open_db();
    db::Transaction tx(c);
    auto window = c.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
        "scrolls, app, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < 8 * 366; ++i) {
      const Instant start = kYearStart + hours(3 * i) + microseconds(i % 4 == 0 ? 0 : 1000 * i + 7);
      const bool blank = i % 7 == 0;
      window
          .bind_all(format_stored(start), i % 500, i * 1.25, i % 3 == 0 ? 0.0 : 1e-5 * i, i % 90,
                    i % 11, blank ? "blank" : (i % 2 ? "エディタ.exe" : "chrome"),
                    blank ? "blank" : "週報 第" + std::to_string(i) + "版 \"案\" C:\\資料")
          .run();
      window.reset();
    }
    auto audio = c.prepare(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, longest_app, longest_title, selected, show_policy) "
        "VALUES (?, ?, 60, 'Teams', ?, ?, '議事録', ?, ?)");
    for (int d = 0; d < 366; ++d) {
      const Instant start = kYearStart + days(d) + minutes(90);
      audio
          .bind_all(format_stored(start), format_stored(start + seconds(60)),
                    "定例会議 " + std::to_string(d),
                    d % 5 ? std::optional<std::string>("Zoom") : std::nullopt, d % 3, d % 3)
          .run();
      audio.reset();
    }
    tx.commit();
  }

  // The query form of a wall-clock time of the display zone.
  static std::string at(const std::string& local) { return rest::quote_plus(local); }

  // The lists as they were written before streaming: the whole text at once.
  std::string window_list(const TimeRange& range) const {
    auto c = open_db();
    auto st = activities::select_window_rows(c, ActivitySerializer().select_list(), range);
    return whole(st, [](rest::JsonWriter& w, const db::Statement& row) {
      ActivitySerializer().write(w, row);
    });
  }
  std::string all_window_records() const {
    auto c = open_db();
    auto st = c.prepare("SELECT " + ActivitySerializer().select_list() +
                        " FROM activities_activity ORDER BY \"id\"");
    return whole(st, [](rest::JsonWriter& w, const db::Statement& row) {
      ActivitySerializer().write(w, row);
    });
  }
  std::string audio_list(const TimeRange& range) const {
    auto c = open_db();
    auto st = activities::select_audio_rows(c, AudioActivitySerializer().select_list(), range);
    return whole(st, &FormattedAudioActivitySerializer::write);
  }
  template <typename Write>
  static std::string whole(db::Statement& st, Write write) {
    rest::JsonWriter w;
    w.begin_array();
    while (st.step()) write(w, st);
    w.end_array();
    return w.take();
  }
};

TEST_F(RecordListsTest, StreamedAndWholeListsAnswerTheSameBytes) {
  // Wall-clock bounds in Tokyo, UTC+9.
  const TimeRange year{kYearStart - hours(9), kYearStart + days(366) - hours(9) - microseconds(1)};
  const TimeRange day{kYearStart + days(40) - hours(9), kYearStart + days(41) - hours(9)};
  const TimeRange empty{kYearStart + days(400), kYearStart + days(401)};
  const std::string year_q =
      "?start=" + at("2024-01-01 00:00:00.000000") + "&end=" + at("2024-12-31 23:59:59.999999");
  const std::string day_q =
      "?start=" + at("2024-02-10 00:00:00.0") + "&end=" + at("2024-02-11 00:00:00.0");
  const std::string empty_q =
      "?start=" + at("2025-02-04 09:00:00.0") + "&end=" + at("2025-02-05 09:00:00.0");
  struct Case {
    std::string name;
    std::string target;
    std::string expected;
    bool streamed;
  };
  const Case cases[] = {
      {"time_period year", "/api/Activity/time_period/" + year_q, window_list(year), true},
      {"time_period day", "/api/Activity/time_period/" + day_q, window_list(day), false},
      {"time_period empty", "/api/Activity/time_period/" + empty_q, "[]", false},
      {"all records", "/api/Activity/", all_window_records(), true},
      {"audio year", "/api/AudioActivity/Activity/" + year_q, audio_list(year), true},
      {"audio empty", "/api/AudioActivity/Activity/" + empty_q, audio_list(empty), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = get(c.target);
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 300);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_EQ(r.header("Transfer-Encoding").has_value(), c.streamed);
    EXPECT_EQ(r.header("Content-Length").has_value(), !c.streamed);
    EXPECT_EQ(r.body.size(), c.expected.size());
    EXPECT_TRUE(r.body == c.expected) << "answers differ";
    EXPECT_TRUE(r.is_json());
  }
  // The seed is what the cases claim: a year of rows well beyond one piece.
  EXPECT_GT(window_list(year).size(), 200'000u);
  EXPECT_EQ(window_list(empty), "[]");
  EXPECT_GT(audio_list(year).size(), 64u * 1024);
}

TEST_F(RecordListsTest, ParametersAreCheckedBeforeAnyByteIsSent) {
  for (const std::string path : {"/api/Activity/time_period/", "/api/AudioActivity/Activity/"}) {
    SCOPED_TRACE(path);
    Reply missing = get(path + "?start=" + at("2024-01-01 00:00:00.0"));
    EXPECT_EQ(missing.status, 500);
    EXPECT_FALSE(missing.header("Transfer-Encoding"));
    Reply malformed = get(path + "?start=2024-01-01&end=" + at("2024-12-31 00:00:00.0"));
    EXPECT_EQ(malformed.status, 500);
    EXPECT_FALSE(malformed.is_json());
  }
}

}  // namespace
}  // namespace vk::testing
