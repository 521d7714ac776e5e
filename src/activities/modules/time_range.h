// The time range of an analysis request and the window records inside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/datetime.h"
#include "common/sqlite.h"
#include "rest/request_context.h"

namespace vk::activities {

struct TimeRange {
  Instant start;
  Instant end;
};

// The query parameter `name` in the query form ("%Y-%m-%d %H:%M:%S.%f",
// display zone). Throws std::runtime_error (an unexpected failure: 500) when
// it is missing or malformed.
Instant required_datetime_param(const rest::RequestContext& ctx, const char* name);
// Both `start` and `end`, required.
TimeRange required_range(const rest::RequestContext& ctx);

// Window records of a range: stored activity rows whose start_time lies within
// the range (both ends included), blank periods left out, ascending start.
class WindowRecords {
 public:
  explicit WindowRecords(TimeRange range) : range_(range) {}
  std::int64_t count(db::Connection& db) const;
  // Selects the record JSON columns of the kind, optionally one page of them.
  db::Statement select(db::Connection& db, std::optional<std::int64_t> limit = std::nullopt,
                       std::int64_t offset = 0) const;

 private:
  TimeRange range_;
};

}  // namespace vk::activities
