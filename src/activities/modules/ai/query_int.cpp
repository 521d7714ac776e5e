#include "activities/modules/ai/query_int.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace vk::ai {

std::optional<std::int64_t> optional_int_query(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text) return std::nullopt;
  std::string_view s = *text;
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    throw std::runtime_error("query parameter '" + std::string(name) + "' is not an integer: '" +
                             *text + "'");
  }
  return v;
}

}  // namespace vk::ai
