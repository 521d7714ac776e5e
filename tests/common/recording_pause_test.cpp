#include "common/recording_pause.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk {
namespace {

Instant utc(const char* stored) { return *parse_stored(stored); }

TEST(PauseEnd, EachLengthEndsWhereTheUserExpects) {
  struct Case {
    const char* now;
    PauseLength length;
    const char* until;
  };
  // Tokyo is UTC+9 all year: its midnight is 15:00 UTC of the day before.
  for (const Case& c : {
           Case{"2024-05-01 03:10:00", PauseLength::kQuarterHour, "2024-05-01 03:25:00"},
           Case{"2024-05-01 14:50:00", PauseLength::kHour, "2024-05-01 15:50:00"},
           Case{"2024-05-01 03:10:00", PauseLength::kUntilTomorrow, "2024-05-01 15:00:00"},
           // 23:59:59 in Tokyo still pauses until the coming midnight.
           Case{"2024-05-01 14:59:59", PauseLength::kUntilTomorrow, "2024-05-01 15:00:00"},
           // 00:00 in Tokyo is a new day: the whole of it.
           Case{"2024-05-01 15:00:00", PauseLength::kUntilTomorrow, "2024-05-02 15:00:00"},
           Case{"2024-12-31 20:00:00", PauseLength::kUntilTomorrow, "2025-01-01 15:00:00"},
       }) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(format_stored(pause_end(c.length, utc(c.now))), c.until);
  }
}

TEST(PauseLengths, OnlyTheThreeKnownTextsRead) {
  EXPECT_EQ(parse_pause_length("15m"), PauseLength::kQuarterHour);
  EXPECT_EQ(parse_pause_length("1h"), PauseLength::kHour);
  EXPECT_EQ(parse_pause_length("tomorrow"), PauseLength::kUntilTomorrow);
  for (const char* bad : {"", "15", "2h", "TOMORROW", "1h "}) {
    EXPECT_EQ(parse_pause_length(bad), std::nullopt) << bad;
  }
}

class PauseFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "sub" / "pause.json";
  Instant now_ = utc("2024-05-01 03:10:00");
};

TEST_F(PauseFileTest, APauseHoldsUntilItsDeadlineAndEndsByItself) {
  EXPECT_FALSE(read_pause(file_, now_));
  const RecordingPause p = write_pause(file_, now_, PauseLength::kQuarterHour);
  EXPECT_EQ(p.since, now_);
  auto read = read_pause(file_, now_ + std::chrono::minutes(14));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->since, now_);
  EXPECT_EQ(read->until, utc("2024-05-01 03:25:00"));
  EXPECT_FALSE(read_pause(file_, utc("2024-05-01 03:25:00")));
}

TEST_F(PauseFileTest, ANewPauseReplacesTheOldAndClearingEndsIt) {
  write_pause(file_, now_, PauseLength::kUntilTomorrow);
  write_pause(file_, now_, PauseLength::kQuarterHour);
  EXPECT_EQ(read_pause(file_, now_)->until, utc("2024-05-01 03:25:00"));
  clear_pause(file_);
  EXPECT_FALSE(read_pause(file_, now_));
  EXPECT_NO_THROW(clear_pause(file_));  // nothing to clear
}

TEST_F(PauseFileTest, AFileThatDoesNotReadIsNoPause) {
  std::filesystem::create_directories(file_.parent_path());
  for (const char* text : {"", "{", "[]", R"({"since":"2024-05-01 03:00:00"})",
                           R"({"since":"2024-05-01 03:00:00","until":"tomorrow"})",
                           R"({"since":"2024-05-01 04:00:00","until":"2024-05-01 03:30:00"})",
                           R"({"since":1,"until":2})"}) {
    write_file_atomic(file_, text);
    EXPECT_FALSE(read_pause(file_, now_)) << text;
  }
}

TEST_F(PauseFileTest, TheRecordingStateCountsOnlyForThisProcess) {
  const auto state = dir_.path() / "recording.json";
  EXPECT_FALSE(read_recording_state(state));
  write_recording_state(state, true);
  EXPECT_TRUE(read_recording_state(state));
  write_recording_state(state, false);
  EXPECT_FALSE(read_recording_state(state));
  // Left behind by a program that has ended (no process has id 0 here).
  write_file_atomic(state, R"({"pid":0,"recording":true})");
  EXPECT_FALSE(read_recording_state(state));
}

}  // namespace
}  // namespace vk
