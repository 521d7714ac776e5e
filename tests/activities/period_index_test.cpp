// The period index: slots, labels and how records fill them.
#include "activities/modules/period_index.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vk::activities {
namespace {

// A wall-clock time of the display zone.
Instant tokyo(const std::string& text) {
  auto t = parse_query_datetime(text.find('.') == std::string::npos ? text + ".0" : text);
  if (!t) throw std::invalid_argument(text);
  return *t;
}

ActivityRecord rec(const std::string& start, std::int64_t secs) {
  ActivityRecord r;
  r.start_time = tokyo(start);
  r.duration = secs;
  r.distance_x = 0.0;
  r.distance_y = 0.0;
  r.strokes = 0;
  r.scrolls = 0;
  return r;
}

class Index : public CreateIndexMixin {
 public:
  Index(const std::string& period, KindOfValue value, std::optional<std::string> start) {
    kind_of_period = period;
    kind_of_value = value;
    if (start) period_start = tokyo(*start);
  }
  using CreateIndexMixin::createArray;
  using CreateIndexMixin::createIndexData;
};

std::vector<std::string> labels(const std::vector<Slot>& slots) {
  std::vector<std::string> out;
  for (const auto& s : slots) out.push_back(s.index);
  return out;
}

std::vector<double> values(const std::vector<Slot>& slots) {
  std::vector<double> out;
  for (const auto& s : slots) out.push_back(s.value);
  return out;
}

TEST(PeriodIndex, SlotsAndLabelsOfEachPeriod) {
  auto day = Index("day", KindOfValue::DURATION, std::nullopt).createArray();
  ASSERT_EQ(day.size(), 24u);
  EXPECT_EQ(day.front().index, "00");
  EXPECT_EQ(day.back().index, "23");

  EXPECT_EQ(labels(Index("week", KindOfValue::DURATION, "2024-05-05 00:00:00").createArray()),
            (std::vector<std::string>{"05 (Sun)", "06 (Mon)", "07 (Tue)", "08 (Wed)", "09 (Thu)",
                                      "10 (Fri)", "11 (Sat)"}));
  auto feb = Index("month", KindOfValue::DURATION, "2024-02-01 00:00:00").createArray();
  ASSERT_EQ(feb.size(), 29u);
  EXPECT_EQ(feb.back().index, "29");
  auto year = Index("year", KindOfValue::DURATION, std::nullopt).createArray();
  ASSERT_EQ(year.size(), 12u);
  EXPECT_EQ(year[0].index, "01");
  EXPECT_EQ(year[11].index, "12");

  EXPECT_TRUE(Index("decade", KindOfValue::DURATION, std::nullopt)
                  .createIndexData({rec("2024-05-05 10:00:00", 60)})
                  .empty());
  EXPECT_THROW(Index("week", KindOfValue::DURATION, std::nullopt).createArray(),
               std::runtime_error);
  EXPECT_THROW(Index("month", KindOfValue::DURATION, std::nullopt).createArray(),
               std::runtime_error);
}

struct FillCase {
  const char* name;
  std::string period;
  std::optional<std::string> start;
  KindOfValue kind;
  std::vector<ActivityRecord> records;
  // slot number -> expected value; every other slot 0
  std::vector<std::pair<size_t, double>> expected;
};

TEST(PeriodIndex, FillsSlotsCarryingOverBoundaries) {
  auto with_counts = [](ActivityRecord r, double dx, double dy, std::int64_t strokes) {
    r.distance_x = dx;
    r.distance_y = dy;
    r.strokes = strokes;
    r.scrolls = 2;
    return r;
  };
  ActivityRecord audio = rec("2024-05-05 10:00:00", 600);
  audio.distance_x = audio.distance_y = std::nullopt;
  audio.strokes = audio.scrolls = std::nullopt;

  const std::vector<FillCase> cases = {
      {"a record crossing the hour",
       "day",
       std::nullopt,
       KindOfValue::DURATION,
       {rec("2024-05-05 10:59:30.5", 90)},
       {{10, 29.5}, {11, 60.5}}},
      {"past midnight is dropped",
       "day",
       std::nullopt,
       KindOfValue::DURATION,
       {rec("2024-05-05 23:50:00", 1800)},
       {{23, 600}}},
      {"over several hours",
       "day",
       std::nullopt,
       KindOfValue::DURATION,
       {rec("2024-05-05 08:30:00", 9000)},
       {{8, 1800}, {9, 3600}, {10, 3600}}},
      {"by weekday",
       "week",
       "2024-05-05 00:00:00",
       KindOfValue::DURATION,
       {rec("2024-05-08 12:00:00", 60)},
       {{3, 60}}},
      {"past the end of the week is dropped",
       "week",
       "2024-05-05 00:00:00",
       KindOfValue::DURATION,
       {rec("2024-05-11 23:00:00", 7200)},
       {{6, 3600}}},
      {"a day of a longer month is left out",
       "month",
       "2024-02-01 00:00:00",
       KindOfValue::DURATION,
       {rec("2024-03-30 10:00:00", 60), rec("2024-02-29 10:00:00", 60)},
       {{28, 60}}},
      {"into the next month",
       "year",
       std::nullopt,
       KindOfValue::DURATION,
       {rec("2024-01-31 23:59:00", 120)},
       {{0, 60}, {1, 60}}},
      {"past December is dropped",
       "year",
       std::nullopt,
       KindOfValue::DURATION,
       {rec("2024-12-31 23:59:00", 120)},
       {{11, 60}}},
      {"distance",
       "day",
       std::nullopt,
       KindOfValue::DISTANCE,
       {with_counts(rec("2024-05-05 10:00:00", 60), 3, 4, 0), audio},
       {{10, 5}}},
      {"strokes stay in the start slot",
       "day",
       std::nullopt,
       KindOfValue::STROKES,
       {with_counts(rec("2024-05-05 10:30:00", 7200), 0, 0, 100)},
       {{10, 100}}},
      {"scrolls",
       "day",
       std::nullopt,
       KindOfValue::SCROLLS,
       {with_counts(rec("2024-05-05 10:30:00", 60), 0, 0, 1), audio},
       {{10, 2}}},
      {"no records", "month", "2024-05-01 00:00:00", KindOfValue::DURATION, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto slots = Index(c.period, c.kind, c.start).createIndexData(c.records);
    std::vector<double> want(Index(c.period, c.kind, c.start).createArray().size(), 0.0);
    for (auto [i, v] : c.expected) want.at(i) = v;
    EXPECT_EQ(values(slots), want);
  }
}

}  // namespace
}  // namespace vk::activities
