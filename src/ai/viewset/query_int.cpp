#include "ai/viewset/query_int.h"

#include "activities/modules/query_params.h"

namespace vk::ai {

std::optional<std::int64_t> optional_int_query(const rest::RequestContext& ctx, const char* name) {
  auto text = ctx.query(name);
  if (!text) return std::nullopt;
  return activities::decimal_integer(*text);
}

}  // namespace vk::ai
