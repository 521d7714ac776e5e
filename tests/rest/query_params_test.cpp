// The one reader of query parameters: integers, texts and date-times, what an
// empty or absent parameter counts as, and the failures it raises.
#include "rest/query_params.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vk::rest {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Midnight starting 2024-05-01 in the display zone (+09:00).
const Instant kMay1 = Instant{date::sys_days{date::year{2024} / 5 / 1}} - hours(9);

class QueryParamsTest : public ::testing::Test {
 protected:
  // The request context of a request with `query`.
  const RequestContext& with(Pairs query) {
    ctx_.reset();
    request_.query = std::move(query);
    ctx_.emplace(request_, paths_, std::map<std::string, std::string>{});
    return *ctx_;
  }
  // The message of the failure `read` raises, or "" when it raises none.
  static std::string failure(const std::function<void()>& read) {
    try {
      read();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  Request request_;
  AppPaths paths_;
  std::optional<RequestContext> ctx_;
};

TEST_F(QueryParamsTest, IntegersAllowBlanksAndOneSign) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;  // nothing: malformed
  } cases[] = {
      {"42", 42},
      {" 42\t", 42},
      {"\u30007\u3000", 7},  // ideographic blanks
      {"+7", 7},
      {"-7", -7},
      {" -0 ", 0},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"x", std::nullopt},
      {"--1", std::nullopt},
      {"+ 1", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto& ctx = with({{"n", c.text}});
    if (c.value) {
      EXPECT_EQ(integer_param(ctx, "n", EmptyValue::kMalformed), c.value);
      EXPECT_EQ(integer_param(ctx, "n", EmptyValue::kAbsent), c.value);
      EXPECT_EQ(integer_param(ctx, "n", 99), *c.value);
      EXPECT_EQ(required_integer_param(ctx, "n"), *c.value);
    } else {
      const std::string message =
          "invalid literal for int() with base 10: '" + std::string(c.text) + "'";
      EXPECT_EQ(failure([&] { integer_param(ctx, "n", EmptyValue::kAbsent); }), message);
      EXPECT_EQ(failure([&] { integer_param(ctx, "n", 99); }), message);
      EXPECT_EQ(failure([&] { required_integer_param(ctx, "n"); }), message);
    }
  }
}

TEST_F(QueryParamsTest, EmptyAndAbsentIntegersFollowTheChosenRule) {
  const auto& empty = with({{"n", ""}});
  EXPECT_EQ(integer_param(empty, "n", EmptyValue::kAbsent), std::nullopt);
  EXPECT_NE(failure([&] { integer_param(empty, "n", EmptyValue::kMalformed); }), "");
  EXPECT_NE(failure([&] { integer_param(empty, "n", 5); }), "");
  EXPECT_EQ(failure([&] { required_integer_param(empty, "n"); }),
            "invalid literal for int() with base 10: ''");

  const auto& absent = with({{"other", "1"}});
  EXPECT_EQ(integer_param(absent, "n", EmptyValue::kAbsent), std::nullopt);
  EXPECT_EQ(integer_param(absent, "n", EmptyValue::kMalformed), std::nullopt);
  EXPECT_EQ(integer_param(absent, "n", 5), 5);
  EXPECT_EQ(failure([&] { required_integer_param(absent, "n"); }),
            "query parameter 'n' is missing");

  // The last of repeated values counts.
  EXPECT_EQ(required_integer_param(with({{"n", "x"}, {"n", "3"}}), "n"), 3);
}

TEST_F(QueryParamsTest, LowerCaseTextWithFallbackOnlyWhenAbsent) {
  EXPECT_EQ(lower_param(with({{"k", "WeEk"}}), "k", "day"), "week");
  EXPECT_EQ(lower_param(with({{"k", ""}}), "k", "day"), "");
  EXPECT_EQ(lower_param(with({}), "k", "day"), "day");
  EXPECT_EQ(lower_param(with({}), "k"), "");
}

TEST_F(QueryParamsTest, DateTimesInTheQueryForm) {
  struct Case {
    const char* text;
    std::optional<Instant> value;  // nothing: malformed
  } cases[] = {
      {"2024-05-01 00:00:00.0", kMay1},
      {"2024-05-01 09:30:15.123456",
       kMay1 + hours(9) + minutes(30) + seconds(15) + microseconds(123456)},
      {"2024-05-01 09:30:15.5",
       kMay1 + hours(9) + minutes(30) + seconds(15) + microseconds(500000)},
      {"2024-05-01 00:00:00", std::nullopt},
      {"2024-05-01", std::nullopt},
      {"2024-05-01T00:00:00.0", std::nullopt},
      {"2024-05-01 00:00:00.0+09:00", std::nullopt},
      {"2024-05-01 00:00:00.1234567", std::nullopt},
      {"2024-02-30 00:00:00.0", std::nullopt},
      {"2024-05-01 24:00:00.0", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto& ctx = with({{"start", c.text}});
    if (c.value) {
      EXPECT_EQ(datetime_param(ctx, "start", EmptyValue::kAbsent), c.value);
      EXPECT_EQ(required_datetime_param(ctx, "start"), *c.value);
      // The same wall-clock time at a fixed offset.
      EXPECT_EQ(required_datetime_param(ctx, "start", "+09:00"), *c.value);
      EXPECT_EQ(required_datetime_param(ctx, "start", "+00:00"), *c.value + hours(9));
    } else {
      const std::string message = "time data '" + std::string(c.text) +
                                  "' does not match format '%Y-%m-%d %H:%M:%S.%f' (parameter "
                                  "'start')";
      EXPECT_EQ(failure([&] { datetime_param(ctx, "start", EmptyValue::kAbsent); }), message);
      EXPECT_EQ(failure([&] { required_datetime_param(ctx, "start"); }), message);
      EXPECT_EQ(failure([&] { required_datetime_param(ctx, "start", "+09:00"); }),
                "time data '" + std::string(c.text) +
                    "+09:00' does not match format '%Y-%m-%d %H:%M:%S.%f%z' (parameter 'start')");
    }
  }
}

TEST_F(QueryParamsTest, EmptyAndAbsentDateTimesFollowTheChosenRule) {
  const auto& empty = with({{"end", ""}});
  EXPECT_EQ(datetime_param(empty, "end", EmptyValue::kAbsent), std::nullopt);
  EXPECT_EQ(failure([&] { datetime_param(empty, "end", EmptyValue::kMalformed); }),
            "time data '' does not match format '%Y-%m-%d %H:%M:%S.%f' (parameter 'end')");
  EXPECT_NE(failure([&] { required_datetime_param(empty, "end"); }), "");

  const auto& absent = with({});
  EXPECT_EQ(datetime_param(absent, "end", EmptyValue::kMalformed), std::nullopt);
  EXPECT_EQ(failure([&] { required_datetime_param(absent, "end"); }),
            "query parameter 'end' is missing");
  EXPECT_EQ(failure([&] { required_datetime_param(absent, "end", "+09:00"); }),
            "query parameter 'end' is missing");
}

TEST_F(QueryParamsTest, RangeNeedsBothEnds) {
  const auto range =
      required_range(with({{"start", "2024-05-01 00:00:00.0"}, {"end", "2024-05-02 00:00:00.0"}}));
  EXPECT_EQ(range.start, kMay1);
  EXPECT_EQ(range.end, kMay1 + hours(24));
  EXPECT_EQ(failure([&] {
              required_range(with({{"start", "2024-05-01 00:00:00.0"}}));
            }),
            "query parameter 'end' is missing");
  EXPECT_EQ(failure([&] {
              required_range(with({{"end", "2024-05-01 00:00:00.0"}}));
            }),
            "query parameter 'start' is missing");
}

}  // namespace
}  // namespace vk::rest
