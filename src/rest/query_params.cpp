#include "rest/query_params.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/text.h"

namespace vk::rest {
namespace {

[[noreturn]] void missing(std::string_view name) {
  throw std::runtime_error("query parameter '" + std::string(name) + "' is missing");
}

}  // namespace

std::string lower_param(const RequestContext& ctx, std::string_view name,
                        std::string_view fallback) {
  std::string s = ctx.query(name).value_or(std::string(fallback));
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::optional<std::int64_t> integer_param(const RequestContext& ctx, std::string_view name,
                                          EmptyValue empty) {
  auto text = ctx.query(name);
  if (!text || (text->empty() && empty == EmptyValue::kAbsent)) return std::nullopt;
  return text::decimal_integer(*text);
}

std::int64_t integer_param(const RequestContext& ctx, std::string_view name,
                           std::int64_t fallback) {
  return integer_param(ctx, name, EmptyValue::kMalformed).value_or(fallback);
}

std::int64_t required_integer_param(const RequestContext& ctx, std::string_view name) {
  auto value = integer_param(ctx, name, EmptyValue::kMalformed);
  if (!value) missing(name);
  return *value;
}

Instant parse_datetime_param(std::string_view name, const std::string& text,
                             std::string_view utc_offset) {
  std::optional<Instant> t;
  std::string shown = text, form = "%Y-%m-%d %H:%M:%S.%f";
  if (utc_offset.empty()) {
    t = parse_query_datetime(text);
  } else {
    shown += utc_offset;
    form += "%z";
    t = parse_sending(shown);
  }
  if (!t) {
    throw std::runtime_error("time data '" + shown + "' does not match format '" + form +
                             "' (parameter '" + std::string(name) + "')");
  }
  return *t;
}

std::optional<Instant> datetime_param(const RequestContext& ctx, std::string_view name,
                                      EmptyValue empty) {
  auto text = ctx.query(name);
  if (!text || (text->empty() && empty == EmptyValue::kAbsent)) return std::nullopt;
  return parse_datetime_param(name, *text);
}

Instant required_datetime_param(const RequestContext& ctx, std::string_view name,
                                std::string_view utc_offset) {
  auto text = ctx.query(name);
  if (!text) missing(name);
  return parse_datetime_param(name, *text, utc_offset);
}

TimeRange required_range(const RequestContext& ctx) {
  return TimeRange{required_datetime_param(ctx, "start"), required_datetime_param(ctx, "end")};
}

}  // namespace vk::rest
