#include "activities/modules/query_params.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "common/text.h"

namespace vk::activities {

std::int64_t decimal_integer(std::string_view text) {
  std::string_view s = text::trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front())) || r.ec != std::errc() ||
      r.ptr != s.data() + s.size()) {
    throw std::runtime_error("invalid literal for int() with base 10: '" + std::string(text) + "'");
  }
  return negative ? -v : v;
}

std::int64_t integer_param(const rest::RequestContext& ctx, const char* name,
                           std::int64_t fallback) {
  auto text = ctx.query(name);
  return text ? decimal_integer(*text) : fallback;
}

std::int64_t required_integer_param(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text) throw std::runtime_error(std::string("query parameter '") + name + "' is missing");
  return decimal_integer(*text);
}

std::optional<std::int64_t> optional_integer_param(const rest::RequestContext& ctx,
                                                   const char* name) {
  auto text = ctx.query(name);
  if (!text || text->empty()) return std::nullopt;
  return decimal_integer(*text);
}

std::string lower_param(const rest::RequestContext& ctx, const char* name) {
  return text::ascii_lower(ctx.query(name).value_or(""));
}

std::optional<Instant> optional_datetime_param(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text || text->empty()) return std::nullopt;
  auto t = parse_query_datetime(*text);
  if (!t) {
    throw std::runtime_error("time data '" + *text + "' does not match format " +
                             "'%Y-%m-%d %H:%M:%S.%f' (parameter '" + name + "')");
  }
  return t;
}

}  // namespace vk::activities
