#include "activities/modules/time_range.h"

#include <stdexcept>

#include "activities/records.h"
#include "rest/record_serializer.h"

namespace vk::activities {

Instant required_datetime_param(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text) throw std::runtime_error(std::string("query parameter '") + name + "' is missing");
  auto t = parse_query_datetime(*text);
  if (!t) {
    throw std::runtime_error("time data '" + *text + "' does not match format " +
                             "'%Y-%m-%d %H:%M:%S.%f' (parameter '" + name + "')");
  }
  return *t;
}

TimeRange required_range(const rest::RequestContext& ctx) {
  return TimeRange{required_datetime_param(ctx, "start"), required_datetime_param(ctx, "end")};
}

namespace {
const char* kWhere =
    " FROM \"activities_activity\" WHERE \"start_time\" BETWEEN ?1 AND ?2 AND \"title\" <> 'blank'";
}

std::int64_t WindowRecords::count(db::Connection& db) const {
  auto st = db.prepare(std::string("SELECT count(*)") + kWhere);
  st.bind(1, format_stored(range_.start)).bind(2, format_stored(range_.end));
  st.step();
  return st.get_int(0);
}

db::Statement WindowRecords::select(db::Connection& db, std::optional<std::int64_t> limit,
                                    std::int64_t offset) const {
  static const std::string columns = rest::RecordSerializer(activity_kind()).select_list();
  std::string sql = "SELECT " + columns + kWhere + " ORDER BY \"start_time\"";
  if (limit) sql += " LIMIT ?3 OFFSET ?4";
  auto st = db.prepare(sql);
  st.bind(1, format_stored(range_.start)).bind(2, format_stored(range_.end));
  if (limit) st.bind(3, *limit).bind(4, offset);
  return st;
}

}  // namespace vk::activities
