#include "common/datetime.h"

#include <gtest/gtest.h>

#include <date/date.h>
#include <date/tz.h>

namespace vk {
namespace {

using namespace std::chrono;

Instant utc(int y, unsigned m, unsigned d, int hh, int mm, int ss, int us = 0) {
  return Instant{date::sys_days{date::year{y} / m / d}} + hours{hh} + minutes{mm} + seconds{ss} +
         microseconds{us};
}

TEST(StoredForm, FractionOnlyWhenNonZeroAndSortsAsText) {
  EXPECT_EQ(format_stored(utc(2024, 5, 1, 0, 0, 0)), "2024-05-01 00:00:00");
  EXPECT_EQ(format_stored(utc(2024, 5, 1, 0, 0, 0, 500)), "2024-05-01 00:00:00.000500");
  EXPECT_EQ(format_stored(utc(2024, 5, 1, 0, 0, 0, 123456)), "2024-05-01 00:00:00.123456");
  EXPECT_LT(format_stored(utc(2024, 5, 1, 0, 0, 0)), format_stored(utc(2024, 5, 1, 0, 0, 0, 500)));
  EXPECT_LT(format_stored(utc(2024, 5, 1, 0, 0, 0, 999999)),
            format_stored(utc(2024, 5, 1, 0, 0, 1)));
}

TEST(StoredForm, ParsesBothFormsAndRefusesOthers) {
  EXPECT_EQ(parse_stored("2024-05-01 00:00:00"), utc(2024, 5, 1, 0, 0, 0));
  EXPECT_EQ(parse_stored("2024-05-01 00:00:00.000500"), utc(2024, 5, 1, 0, 0, 0, 500));
  EXPECT_FALSE(parse_stored("2024-05-01T00:00:00"));
  EXPECT_FALSE(parse_stored("2024-05-01 00:00:00+00:00"));
  EXPECT_FALSE(parse_stored("2024-02-30 00:00:00"));
  EXPECT_FALSE(parse_stored(""));
}

TEST(RecordForm, WritesDisplayZoneWithOffset) {
  EXPECT_EQ(format_iso(utc(2024, 5, 1, 0, 0, 0, 123456)), "2024-05-01T09:00:00.123456+09:00");
  EXPECT_EQ(format_iso(utc(2024, 4, 30, 15, 0, 0)), "2024-05-01T00:00:00+09:00");
  EXPECT_EQ(format_display(utc(2024, 4, 30, 15, 0, 0, 999999)), "2024-05-01 00:00:00");
}

TEST(RecordForm, NewYorkOffsetFollowsDaylightSaving) {
  auto ny = date::locate_zone("America/New_York");
  EXPECT_EQ(format_iso(utc(2024, 1, 15, 12, 0, 0), ny), "2024-01-15T07:00:00-05:00");
  EXPECT_EQ(format_iso(utc(2024, 7, 15, 12, 0, 0), ny), "2024-07-15T08:00:00-04:00");
}

struct InputCase {
  const char* text;
  std::optional<Instant> want;
};

TEST(RecordForm, ReadsTheAcceptedInputForms) {
  const InputCase cases[] = {
      {"2024-05-01 09:00:00.5", utc(2024, 5, 1, 0, 0, 0, 500000)},
      {"2024-05-01T00:00:00Z", utc(2024, 5, 1, 0, 0, 0)},
      {"2024-05-01 09:00:00+09:00", utc(2024, 5, 1, 0, 0, 0)},
      {"2024-05-01 09:00:00+0900", utc(2024, 5, 1, 0, 0, 0)},
      {"2024-05-01 09:00:00+09", utc(2024, 5, 1, 0, 0, 0)},
      {"2024-05-01T03:30-05:30", utc(2024, 5, 1, 9, 0, 0)},
      {"2024-05-01 09:00", utc(2024, 5, 1, 0, 0, 0)},
      {"2024-05-01", utc(2024, 4, 30, 15, 0, 0)},
      {"2024-05-01 09:00:00.123456", utc(2024, 5, 1, 0, 0, 0, 123456)},
      {"2024-05-01 09:00:00.1234567", std::nullopt},
      {"2024-05-01 24:00:00", std::nullopt},
      {"2024-13-01 09:00:00", std::nullopt},
      {"2024-05-01 09:00:00 +09:00", std::nullopt},
      {"2024-05-01X09:00", std::nullopt},
      {"09:00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_iso_input(c.text), c.want) << c.text;
}

TEST(QueryForm, NeedsFractionAndNoOffset) {
  EXPECT_EQ(parse_query_datetime("2024-05-01 00:00:00.000000"), utc(2024, 4, 30, 15, 0, 0));
  EXPECT_EQ(parse_query_datetime("2024-05-01 09:00:00.5"), utc(2024, 5, 1, 0, 0, 0, 500000));
  EXPECT_FALSE(parse_query_datetime("2024-05-01 00:00:00"));
  EXPECT_FALSE(parse_query_datetime("2024-05-01T00:00:00.000000"));
  EXPECT_FALSE(parse_query_datetime("2024-05-01 00:00:00.000000+09:00"));
  EXPECT_FALSE(parse_query_datetime("2024-05-01"));
}

TEST(SendingForm, RoundTripsAndAcceptsItsOffsets) {
  Instant t = utc(2024, 5, 1, 0, 0, 12, 345678);
  EXPECT_EQ(format_sending(t, display_zone()), "2024-05-01 09:00:12.345678+0900");
  EXPECT_EQ(format_sending(utc(2024, 5, 1, 0, 0, 0), display_zone()),
            "2024-05-01 09:00:00.000000+0900");
  EXPECT_EQ(parse_sending("2024-05-01 00:00:12.345678+0000"), t);
  EXPECT_EQ(parse_sending("2024-05-01 09:00:12.345678+09:00"), t);
  EXPECT_EQ(parse_sending("2024-05-01 00:00:12.345678Z"), t);
  EXPECT_EQ(parse_sending("2024-05-01 00:00:12.3+0000"), utc(2024, 5, 1, 0, 0, 12, 300000));
  EXPECT_FALSE(parse_sending("2024-05-01 00:00:12+0000"));
  EXPECT_FALSE(parse_sending("2024-05-01 00:00:12.345678"));
  EXPECT_FALSE(parse_sending("2024-05-01 00:00:12.345678+09"));
}

TEST(AllReaders, RefuseInstantsOutsideTheStoredYears) {
  struct Case {
    const char* text;
    std::optional<Instant> (*read)(std::string_view);
    bool accepted;
  } cases[] = {
      {"9999-12-31T23:59:58-14:00", parse_iso_input, false},
      {"9999-12-31T23:59:59.999999Z", parse_iso_input, true},
      {"0001-01-01T00:00:00+00:30", parse_iso_input, false},
      {"0001-01-01T00:00:00Z", parse_iso_input, true},
      {"0001-01-01 08:59:59", parse_iso_input, false},  // display zone +09:00
      {"9999-12-31 23:00:00.000000", parse_query_datetime, true},
      {"0001-01-01 00:00:00.000000", parse_query_datetime, false},
      {"9999-12-31 23:00:00.0-0200", parse_sending, false},
      {"9999-12-31 23:00:00.0+0200", parse_sending, true},
      {"0001-01-01 00:10:00.0+0100", parse_sending, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = c.read(c.text);
    EXPECT_EQ(t.has_value(), c.accepted);
    // Whatever is accepted reads back from its stored form.
    if (t) {
      EXPECT_EQ(parse_stored(format_stored(*t)), t);
    }
  }
}

TEST(WallClock, SkippedAndRepeatedTimesTakeTheEarlierReading) {
  auto ny = date::locate_zone("America/New_York");
  using LocalUs = date::local_time<microseconds>;
  // 2024-03-10 02:30 does not exist in New York; 2024-11-03 01:30 happens twice.
  LocalUs skipped{date::local_days{date::year{2024} / 3 / 10}.time_since_epoch() + hours{2} +
                  minutes{30}};
  LocalUs repeated{date::local_days{date::year{2024} / 11 / 3}.time_since_epoch() + hours{1} +
                   minutes{30}};
  EXPECT_EQ(from_wall_clock(ny, skipped), utc(2024, 3, 10, 7, 0, 0));
  EXPECT_EQ(from_wall_clock(ny, repeated), utc(2024, 11, 3, 5, 30, 0));
}

}  // namespace
}  // namespace vk
