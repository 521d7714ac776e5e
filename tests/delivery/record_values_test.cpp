#include "delivery/record_values.h"

#include <gtest/gtest.h>

#include "delivery/file_period.h"
#include "delivery/test_support.h"

namespace vk::delivery {
namespace {

using testing::at;
using namespace std::chrono_literals;

TEST(RecordDuration, RoundsDownThenWrapsIntoOneDay) {
  const Instant start = at("2024-05-01T09:00:00Z");
  struct Case {
    std::chrono::microseconds span;
    std::int64_t expected;
  } cases[] = {
      {90061500ms, 3661}, {-5300ms, 86394}, {25h, 3600},     {999999us, 0},
      {86400s, 0},        {-1us, 86399},    {86399s, 86399},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record_duration(start, start + c.span), c.expected) << c.span.count();
  }
}

TEST(SentTitle, EmptyIsNoneAndLongTitlesAreCutAt256CodePoints) {
  std::string a256(256, 'a');
  std::string kana;  // 257 three-byte characters
  for (int i = 0; i < 257; ++i) kana += "\xE3\x81\x82";
  struct Case {
    std::string title;
    std::string expected;
  } cases[] = {
      {"", "NONE"},
      {"x", "x"},
      {a256, a256},
      {a256 + "b", a256},
      {std::string(300, 'z'), std::string(256, 'z')},
      {kana, kana.substr(0, 256 * 3)},
      {std::string(255, 'a') + "\xF0\x9F\x98\x80"
                               "b",
       std::string(255, 'a') + "\xF0\x9F\x98\x80"},
      {std::string(300, '\x80'), std::string(256, '\x80')},  // each stray byte counts
  };
  for (const auto& c : cases) EXPECT_EQ(sent_title(c.title), c.expected) << c.title.size();
}

TEST(FilePeriod, OnlyDayWeekAndMonthRotate) {
  EXPECT_EQ(parse_file_period("day"), FilePeriod::kDay);
  EXPECT_EQ(parse_file_period("week"), FilePeriod::kWeek);
  EXPECT_EQ(parse_file_period("month"), FilePeriod::kMonth);
  EXPECT_EQ(parse_file_period("None"), FilePeriod::kNone);
  EXPECT_EQ(parse_file_period("Day"), FilePeriod::kNone);
}

TEST(FilePeriod, ASundayStartsItsOwnWeekAndDecemberEndsInJanuary) {
  auto* tokyo = find_zone("Asia/Tokyo");
  auto sunday = period_containing(at("2024-05-05T00:00:00+09:00"), FilePeriod::kWeek, tokyo);
  EXPECT_EQ(day_text(sunday.first_day), "2024-05-05");
  auto saturday = period_containing(at("2024-05-04T23:59:59+09:00"), FilePeriod::kWeek, tokyo);
  EXPECT_EQ(day_text(saturday.first_day), "2024-04-28");
  EXPECT_EQ(saturday.end, at("2024-05-05T00:00:00+09:00"));
  auto december = period_containing(at("2024-12-31T12:00:00+09:00"), FilePeriod::kMonth, tokyo);
  EXPECT_EQ(day_text(december.first_day), "2024-12-01");
  EXPECT_EQ(december.end, at("2025-01-01T00:00:00+09:00"));
}

}  // namespace
}  // namespace vk::delivery
