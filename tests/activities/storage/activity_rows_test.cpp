// The reads of activity rows: range ends, open bounds, blank periods, pages,
// the grouped reads and the audio labels.
#include "activities/storage/activity_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "activities/storage/tables.h"
#include "testing/temp_dir.h"

namespace vk::activities {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// A stored (UTC) time.
Instant at(const std::string& text) {
  auto t = parse_stored(text);
  if (!t) throw std::invalid_argument(text);
  return *t;
}

class ActivityRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(vk::testing::resource_dir() / "db.sqlite3", dir_ / "db.sqlite3");
    db_.emplace(db::Connection::open(dir_ / "db.sqlite3"));
  }

  db::Connection& db() { return *db_; }

  void window(const std::string& start, std::int64_t duration, const std::string& app,
              const std::string& title) {
    db().prepare("INSERT INTO " + db::quote_ident(kActivityTable) +
                 " (start_time, duration, distance_x, distance_y, strokes, scrolls, app, title)"
                 " VALUES (?1, ?2, 3.0, 4.0, 5, 6, ?3, ?4)")
        .bind_all(start, duration, app, title)
        .run();
  }
  void audio(const std::string& start, std::int64_t selected, std::int64_t policy,
             std::optional<std::string> longest_title = std::nullopt) {
    db().prepare("INSERT INTO " + db::quote_ident(kAudioActivityTable) +
                 " (start_time, end_time, duration, start_app, start_title, longest_app,"
                 " longest_title, another_app, another_title, selected, show_policy)"
                 " VALUES (?1, ?1 || 'e', 60, 'Mic', 'on', 'Meet', ?2, NULL, NULL, ?3, ?4)")
        .bind_all(start, longest_title, selected, policy)
        .run();
  }
  // Four window rows around one hour, a blank period inside it.
  void hour_of_work() {
    window("2024-05-01 00:59:59.999999", 10, "Early", "e");
    window("2024-05-01 01:00:00", 100, "Edit", "a");
    window("2024-05-01 01:30:00", 900, "blank", "blank");
    window("2024-05-01 01:40:00", 200, "Mail", "b");
    window("2024-05-01 02:00:00", 300, "Edit", "a");
    window("2024-05-01 02:00:00.000001", 20, "Late", "l");
  }

  static std::vector<std::string> apps(const std::vector<ActivityRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.app.value_or("-"));
    return out;
  }

  vk::testing::TempDir dir_;
  std::optional<db::Connection> db_;
};

using Apps = std::vector<std::string>;

TEST_F(ActivityRowsTest, RangeEndsAreIncludedAndBlankPeriodsLeftOut) {
  hour_of_work();
  const TimeRange hour{at("2024-05-01 01:00:00"), at("2024-05-01 02:00:00")};
  EXPECT_EQ(count_window_rows(db(), hour), 3);
  EXPECT_EQ(apps(read_window_records(db(), hour.start, hour.end)), (Apps{"Edit", "Mail", "Edit"}));

  auto st = select_window_rows(db(), "\"app\", \"duration\"", hour);
  Apps selected;
  while (st.step()) selected.push_back(st.get_text(0));
  EXPECT_EQ(selected, (Apps{"Edit", "Mail", "Edit"}));

  auto page = select_window_rows(db(), "\"app\"", hour, RowPage{.limit = 1, .offset = 1});
  ASSERT_TRUE(page.step());
  EXPECT_EQ(page.get_text(0), "Mail");
  EXPECT_FALSE(page.step());

  std::vector<Instant> starts;
  for (const auto& r : read_window_starts(db(), hour)) starts.push_back(r.start);
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<Instant>{hour.start, at("2024-05-01 01:40:00"), hour.end}));
}

TEST_F(ActivityRowsTest, AbsentBoundsLeaveTheirSideOpen) {
  hour_of_work();
  const Instant one = at("2024-05-01 01:00:00"), two = at("2024-05-01 02:00:00");
  struct Case {
    std::optional<Instant> start, end;
    Apps records;  // blank periods left out
    Apps pairs;    // blank periods included
  } cases[] = {
      {one, two, {"Edit", "Mail", "Edit"}, {"Edit", "blank", "Mail", "Edit"}},
      {std::nullopt, one, {"Early", "Edit"}, {"Early", "Edit"}},
      {two, std::nullopt, {"Edit", "Late"}, {"Edit", "Late"}},
      {std::nullopt,
       std::nullopt,
       {"Early", "Edit", "Mail", "Edit", "Late"},
       {"Early", "Edit", "blank", "Mail", "Edit", "Late"}},
      {two, one, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start ? format_stored(*c.start) : "open") + " .. " +
                 (c.end ? format_stored(*c.end) : "open"));
    EXPECT_EQ(apps(read_window_records(db(), c.start, c.end)), c.records);
    Apps pairs;
    for (const auto& p : read_window_pairs(db(), c.start, c.end)) pairs.push_back(p.app);
    EXPECT_EQ(pairs, c.pairs);
  }
}

TEST_F(ActivityRowsTest, WindowRecordsCarryTheMembersAskedFor) {
  window("2024-05-01 01:00:00.250000", 100, "Edit", "a");
  auto full = read_window_records(db(), std::nullopt, std::nullopt);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].start_time, at("2024-05-01 01:00:00.250000"));
  EXPECT_EQ(full[0].duration, 100);
  EXPECT_EQ(full[0].distance_x, 3.0);
  EXPECT_EQ(full[0].distance_y, 4.0);
  EXPECT_EQ(full[0].strokes, 5);
  EXPECT_EQ(full[0].scrolls, 6);
  EXPECT_EQ(full[0].app, "Edit");
  EXPECT_EQ(full[0].title, "a");
  auto bare = read_window_records(db(), std::nullopt, std::nullopt, {.app = false, .title = false});
  EXPECT_FALSE(bare[0].app);
  EXPECT_FALSE(bare[0].title);
}

TEST_F(ActivityRowsTest, LongestPairSumsDurationsAndBreaksTiesByFirstStart) {
  const TimeRange hour{at("2024-05-01 01:00:00"), at("2024-05-01 02:00:00")};
  EXPECT_EQ(longest_window_pair(db(), hour), std::nullopt);
  window("2024-05-01 00:59:00", 5000, "Before", "x");  // started earlier: not counted
  window("2024-05-01 01:00:00", 100, "Mail", "b");
  window("2024-05-01 01:10:00", 300, "Edit", "a");
  window("2024-05-01 01:20:00", 200, "Mail", "b");
  window("2024-05-01 01:30:00", 9000, "blank", "blank");
  auto longest = longest_window_pair(db(), hour);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->app, "Mail");  // 300 each: Mail started first
  EXPECT_EQ(longest->title, "b");
}

TEST_F(ActivityRowsTest, HourlyReads) {
  EXPECT_EQ(max_window_duration(db()), std::nullopt);
  // SQLite reads times to the millisecond: these rows keep clear of rounding.
  window("2024-05-01 00:59:59.500000", 10, "Early", "e");
  window("2024-05-01 01:00:00", 100, "Edit", "a");
  window("2024-05-01 01:30:00", 900, "blank", "blank");
  window("2024-05-01 01:40:00", 200, "Mail", "b");
  window("2024-05-01 02:00:00", 300, "Edit", "a");
  window("2024-05-01 02:00:00.500000", 20, "Late", "l");
  EXPECT_EQ(max_window_duration(db()), 900);  // blank periods count here

  const TimeRange day{at("2024-05-01 00:00:00"), at("2024-05-01 23:59:59")};
  auto by_hour = window_seconds_by_start_hour(db(), day, hours(9));
  std::sort(by_hour.begin(), by_hour.end());
  EXPECT_EQ(by_hour,
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{9, 10}, {10, 300}, {11, 320}}));

  // The end is excluded here; with an offset only rows reaching the next
  // full hour are kept.
  auto starts = [&](std::optional<seconds> offset) {
    std::vector<std::string> out;
    for (const auto& r : read_window_starts_reaching_hour(db(), at("2024-05-01 00:00:00"),
                                                          at("2024-05-01 02:00:00"), offset)) {
      out.push_back(format_stored(r.start) + "/" + std::to_string(r.duration));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(starts(std::nullopt),
            (std::vector<std::string>{"2024-05-01 00:59:59.500000/10", "2024-05-01 01:00:00/100",
                                      "2024-05-01 01:40:00/200"}));
  EXPECT_EQ(starts(seconds(0)), (std::vector<std::string>{"2024-05-01 00:59:59.500000/10"}));
  // 01:40:00 shifted by 1000 s is 56:40 past the hour: its 200 s reach the next.
  EXPECT_EQ(starts(seconds(1000)), (std::vector<std::string>{"2024-05-01 01:40:00/200"}));
}

TEST_F(ActivityRowsTest, AudioRowsByRangeWithTheirChosenLabels) {
  audio("2024-05-01 01:00:00", 0, 1);
  audio("2024-05-01 01:10:00", 1, 0, "Standup");
  audio("2024-05-01 01:20:00", 2, 2);
  audio("2024-05-01 01:30:00", 7, 5);
  audio("2024-05-01 01:40:00", 1, 0);  // longest_title absent

  auto all = read_audio_records(db(), std::nullopt, std::nullopt);
  std::vector<std::string> titles;
  for (const auto& r : all.records) {
    EXPECT_EQ(r.app, "audio_stream");
    EXPECT_EQ(r.duration, 60);
    titles.push_back(*r.title);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Mic:on", "Meet:Standup", ":", ":", "Meet:"}));
  EXPECT_EQ(all.policies, (std::vector<std::int64_t>{1, 0, 2, 5, 0}));

  const Instant from = at("2024-05-01 01:10:00"), to = at("2024-05-01 01:30:00");
  EXPECT_EQ(read_audio_records(db(), from, to).records.size(), 3u);
  EXPECT_EQ(read_audio_records(db(), std::nullopt, from).records.size(), 2u);
  auto labels = read_audio_labels(db(), from, std::nullopt);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0].selected, 1);
  EXPECT_EQ(labels[0].start.app, "Mic");
  EXPECT_EQ(labels[0].longest.title, "Standup");
  EXPECT_EQ(labels[3].longest.title, "");
  EXPECT_EQ(labels[3].another.app, "");

  auto st = select_audio_rows(db(), "\"start_title\", \"selected\"", TimeRange{from, to});
  std::vector<std::int64_t> selected;
  while (st.step()) selected.push_back(st.get_int(1));
  EXPECT_EQ(selected, (std::vector<std::int64_t>{1, 2, 7}));
}

TEST_F(ActivityRowsTest, ExtentOfEachTable) {
  for (auto table : {ActivityTable::kWindow, ActivityTable::kAudio}) {
    auto empty = rows_extent(db(), table);
    EXPECT_FALSE(empty.first_start);
    EXPECT_FALSE(empty.last_start);
    EXPECT_EQ(empty.count, 0);
  }
  hour_of_work();
  audio("2024-05-02 00:00:00", 0, 0);
  auto windows = rows_extent(db(), ActivityTable::kWindow);
  EXPECT_EQ(windows.first_start, at("2024-05-01 00:59:59.999999"));
  EXPECT_EQ(windows.last_start, at("2024-05-01 02:00:00.000001"));
  EXPECT_EQ(windows.count, 6);  // blank periods included
  auto audio_rows = rows_extent(db(), ActivityTable::kAudio);
  EXPECT_EQ(audio_rows.first_start, at("2024-05-02 00:00:00"));
  EXPECT_EQ(audio_rows.count, 1);
}

}  // namespace
}  // namespace vk::activities
