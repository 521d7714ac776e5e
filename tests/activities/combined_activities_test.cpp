// The laying procedures, merging and sorting, over records in memory.
#include "activities/modules/combined_activities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "activities/modules/activity_merge.h"

namespace vk::activities {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// 2024-05-01 plus a time of day "HH:MM:SS" or "HH:MM:SS.ffffff" (UTC).
Instant at(const std::string& hms) { return *parse_stored("2024-05-01 " + hms); }

ActivityRecord window(const std::string& name, const std::string& start, std::int64_t secs) {
  ActivityRecord r;
  r.start_time = at(start);
  r.duration = secs;
  r.distance_x = 1.5;
  r.distance_y = 2.5;
  r.strokes = 7;
  r.scrolls = 3;
  r.app = "editor";
  r.title = name;
  return r;
}

ActivityRecord audio(const std::string& name, const std::string& start, std::int64_t secs) {
  ActivityRecord r;
  r.start_time = at(start);
  r.duration = secs;
  r.app = "audio_stream";
  r.title = name;
  return r;
}

// "title@HH:MM:SS+seconds" per record, fractions of the start shown.
std::vector<std::string> shape(const std::vector<ActivityRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) {
    std::string t = format_stored(*r.start_time).substr(11);
    out.push_back(*r.title + "@" + t + "+" + std::to_string(*r.duration));
  }
  return out;
}

using Shape = std::vector<std::string>;

struct LayCase {
  const char* name;
  std::vector<ActivityRecord> windows;
  std::vector<ActivityRecord> audio;
  Shape audio_in_front;    // combined_activities(audio, windows)
  Shape windows_in_front;  // combined_activities(windows, audio)
};

TEST(CombinedActivities, LaysFrontsOverBacksCaseTable) {
  const std::vector<LayCase> cases = {
      {"audio inside a window",
       {window("W", "10:00:00", 600)},
       {audio("A", "10:02:00", 180)},
       {"W@10:00:00+120", "A@10:02:00+180", "W@10:05:00+300"},
       {"W@10:00:00+600"}},
      {"audio reaching into a window",
       {window("W", "10:00:00", 600)},
       {audio("A", "09:58:00", 240)},
       {"A@09:58:00+240", "W@10:02:00+480"},
       {"A@09:58:00+120", "W@10:00:00+600"}},
      {"pieces by whole seconds, none under a second",
       {window("W", "10:00:00", 600)},
       {audio("A", "10:00:00.900000", 60)},
       {"A@10:00:00.900000+60", "W@10:01:00.900000+539"},
       {"W@10:00:00+600"}},
      {"fronts after the last back and backs after the last front",
       {window("W1", "09:00:00", 60), window("W2", "11:00:00", 60)},
       {audio("A", "10:00:00", 60)},
       {"W1@09:00:00+60", "A@10:00:00+60", "W2@11:00:00+60"},
       {"W1@09:00:00+60", "A@10:00:00+60", "W2@11:00:00+60"}},
      {"one front over several backs",
       {window("W1", "10:00:00", 60), window("W2", "10:01:00", 60), window("W3", "10:02:00", 60)},
       {audio("A", "10:00:30", 120)},
       {"W1@10:00:00+30", "A@10:00:30+120", "W3@10:02:30+30"},
       {"W1@10:00:00+60", "W2@10:01:00+60", "W3@10:02:00+60"}},
      {"nothing on one side",
       {window("W", "10:00:00", 60)},
       {},
       {"W@10:00:00+60"},
       {"W@10:00:00+60"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(combined_activities(c.audio, c.windows)), c.audio_in_front);
    EXPECT_EQ(shape(combined_activities(c.windows, c.audio)), c.windows_in_front);
  }
}

TEST(CombinedActivities, PiecesKeepTheFullInputCounts) {
  auto out = combined_activities({audio("A", "10:02:00", 180)}, {window("W", "10:00:00", 600)});
  ASSERT_EQ(out.size(), 3u);
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(out[i].strokes, 7);
    EXPECT_EQ(out[i].scrolls, 3);
    EXPECT_DOUBLE_EQ(*out[i].distance_x, 1.5);
  }
  EXPECT_FALSE(out[1].strokes.has_value());
}

struct IndividualCase {
  const char* name;
  std::vector<ActivityRecord> windows;
  std::vector<ActivityRecord> audio;
  std::vector<std::int64_t> policies;
  Shape expected;
};

TEST(CombinedActivities, LaysEachAudioRecordByItsOwnPolicy) {
  const auto w = window("W", "10:00:00", 600);
  const auto a = audio("A", "10:02:00", 180);
  const std::vector<IndividualCase> cases = {
      {"audio in front", {w}, {a}, {0}, {"W@10:00:00+120", "A@10:02:00+180", "W@10:05:00+300"}},
      {"windows in front", {w}, {a}, {1}, {"W@10:00:00+600"}},
      {"hidden", {w}, {a}, {2}, {"W@10:00:00+600"}},
      {"unknown stored policy counts as hidden", {w}, {a}, {7}, {"W@10:00:00+600"}},
      {"windows in front, a later audio record still laid",
       {w},
       {a, audio("A2", "10:20:00", 300)},
       {1, 1},
       {"W@10:00:00+600", "A2@10:20:00+300"}},
      {"audio in front past the last window",
       {window("W", "09:50:00", 1200)},
       {audio("A", "10:00:00", 1800)},
       {0},
       {"W@09:50:00+600", "A@10:00:00+1800"}},
      {"a window of 0 s before audio in front is dropped",
       {window("Z", "09:00:00", 0)},
       {a},
       {0},
       {"A@10:02:00+180"}},
      {"a window of 0 s before windows in front is passed on",
       {window("Z", "09:00:00", 0)},
       {a},
       {1},
       {"Z@09:00:00+0", "A@10:02:00+180"}},
      {"audio in front hides a window inside it",
       {window("W1", "10:00:00", 60), window("W2", "10:01:10", 20), window("W3", "10:02:00", 60)},
       {audio("A", "10:00:30", 60)},
       {0},
       {"W1@10:00:00+30", "A@10:00:30+60", "W3@10:02:00+60"}},
      {"windows in front cut the audio around them",
       {window("W1", "10:01:00", 60), window("W2", "10:05:00", 600)},
       {audio("A", "10:00:00", 360)},
       {1},
       {"A@10:00:00+60", "W1@10:01:00+60", "A@10:02:00+180", "W2@10:05:00+600"}},
      {"mixed policies in one range",
       {window("W1", "10:00:00", 600), window("W2", "11:00:00", 600)},
       {audio("A1", "10:02:00", 60), audio("A2", "11:02:00", 60)},
       {0, 1},
       {"W1@10:00:00+120", "A1@10:02:00+60", "W1@10:03:00+420", "W2@11:00:00+600"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape(combine_individual_activities(c.windows, c.audio, c.policies)), c.expected);
  }
}

// Non-overlapping records in ascending order, with gaps, zero durations and
// fractional starts.
std::vector<ActivityRecord> random_sequence(std::mt19937& rng, const std::string& name,
                                            bool is_audio) {
  std::uniform_int_distribution<int> gap_us(0, 400'000'000), dur(0, 300), count(0, 40);
  std::vector<ActivityRecord> out;
  Instant t = at("08:00:00");
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    t += microseconds(gap_us(rng));
    const std::int64_t d = dur(rng);
    ActivityRecord r = is_audio ? audio(name + std::to_string(i), "00:00:00", d)
                                : window(name + std::to_string(i), "00:00:00", d);
    r.start_time = t;
    out.push_back(r);
    t += seconds(d);
  }
  return out;
}

bool overlaps(const ActivityRecord& a, const ActivityRecord& b) {
  const Instant as = *a.start_time, ae = as + seconds(*a.duration);
  const Instant bs = *b.start_time, be = bs + seconds(*b.duration);
  return as < be && bs < ae;
}

void expect_laid(const std::vector<ActivityRecord>& out,
                 const std::vector<ActivityRecord>& shown_fronts, const std::string& back_app) {
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_LE(*out[i - 1].start_time, *out[i].start_time) << "out of order at " << i;
  }
  for (const auto& r : out) {
    if (r.app != back_app) continue;
    for (const auto& f : shown_fronts) {
      ASSERT_FALSE(overlaps(r, f)) << *r.title << " overlaps the front " << *f.title;
    }
  }
}

TEST(CombinedActivities, RandomSequencesStayOrderedAndNeverOverlapAFront) {
  std::mt19937 rng(20240501);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const auto windows = random_sequence(rng, "w", false);
    const auto sounds = random_sequence(rng, "a", true);

    auto audio_front = combined_activities(sounds, windows);
    expect_laid(audio_front, sounds, "editor");
    auto windows_front = combined_activities(windows, sounds);
    expect_laid(windows_front, windows, "audio_stream");
    EXPECT_EQ(std::count_if(windows_front.begin(), windows_front.end(),
                            [](const auto& r) { return r.app == "editor"; }),
              static_cast<std::ptrdiff_t>(windows.size()));

    std::vector<std::int64_t> policies;
    std::vector<ActivityRecord> in_front;
    std::uniform_int_distribution<int> pick(0, 2);
    for (const auto& a : sounds) {
      policies.push_back(pick(rng));
      if (policies.back() == 0) in_front.push_back(a);
    }
    auto individual = combine_individual_activities(windows, sounds, policies);
    expect_laid(individual, in_front, "editor");
    // Audio laid behind the windows never overlaps a window passed on.
    for (const auto& r : individual) {
      if (r.app != "audio_stream") continue;
      const size_t i = std::stoul(r.title->substr(1));
      if (policies[i] != 1) continue;
      for (const auto& w : individual) {
        if (w.app == "editor") ASSERT_FALSE(overlaps(r, w)) << *r.title << " / " << *w.title;
      }
    }
  }
}

TEST(MergeActivity, GroupsInOrderOfFirstOccurrence) {
  auto rec = [](const std::string& app, const std::string& title, std::int64_t secs) {
    auto r = window(title, "10:00:00", secs);
    r.app = app;
    return r;
  };
  const std::vector<ActivityRecord> in = {rec("A", "x", 10), rec("B", "y", 20), rec("A", "z", 30),
                                          rec("A", "x", 40)};
  auto by_title = merge_activity(in, MergeBy::kTitle);
  ASSERT_EQ(by_title.size(), 3u);
  EXPECT_EQ(*by_title[0].app + *by_title[0].title, "Ax");
  EXPECT_EQ(by_title[0].duration, 50);
  EXPECT_EQ(by_title[0].strokes, 14);
  EXPECT_EQ(*by_title[1].app + *by_title[1].title, "Az");
  EXPECT_EQ(*by_title[2].app + *by_title[2].title, "By");
  EXPECT_FALSE(by_title[0].start_time.has_value());

  auto by_app = merge_activity(in, MergeBy::kApp);
  ASSERT_EQ(by_app.size(), 2u);
  EXPECT_EQ(by_app[0].app, "A");
  EXPECT_EQ(by_app[0].duration, 80);
  EXPECT_FALSE(by_app[0].title.has_value());
}

TEST(MergeActivity, AudioGroupsGetZeroCounts) {
  auto w = window("w", "10:00:00", 60);
  w.distance_x = 0.0;
  w.distance_y = 0.0;
  w.strokes = 5;
  w.scrolls = 0;
  auto merged = merge_activity({w, audio("a:b", "10:01:00", 30), audio("c:d", "10:02:00", 45)},
                               MergeBy::kApp);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].strokes, 5);
  EXPECT_EQ(merged[1].app, "audio_stream");
  EXPECT_EQ(merged[1].duration, 75);
  EXPECT_EQ(merged[1].strokes, 0);
  EXPECT_EQ(merged[1].scrolls, 0);
  EXPECT_DOUBLE_EQ(*merged[1].distance_x, 0.0);
}

TEST(SortActivity, IsStableAndLeavesUntimedRecordsInOrder) {
  std::vector<ActivityRecord> in = {window("a", "10:00:00", 10), window("b", "10:01:00", 30),
                                    window("c", "10:02:00", 10), window("d", "10:03:00", 30)};
  auto by_duration = in;
  sort_activity(by_duration, SortBy::kDuration);
  EXPECT_EQ(shape(by_duration),
            (Shape{"b@10:01:00+30", "d@10:03:00+30", "a@10:00:00+10", "c@10:02:00+10"}));
  auto by_time = in;
  sort_activity(by_time, SortBy::kTime);
  EXPECT_EQ(*by_time.front().title, "d");
  EXPECT_EQ(*by_time.back().title, "a");

  auto merged = merge_activity(in, MergeBy::kTitle);
  sort_activity(merged, SortBy::kTime);
  EXPECT_EQ(*merged[0].title, "a");
  EXPECT_EQ(*merged[3].title, "d");
}

}  // namespace
}  // namespace vk::activities
