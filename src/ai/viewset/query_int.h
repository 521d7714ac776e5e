// Integer query parameters of the predictor and keyword endpoints.
#pragma once

#include <cstdint>
#include <optional>

#include "rest/request_context.h"

namespace vk::ai {

// The parameter `name` as a decimal integer (blanks around it and a sign
// allowed); nothing when it is absent. Any other text throws
// std::runtime_error, which the server answers with 500.
std::optional<std::int64_t> optional_int_query(const rest::RequestContext& ctx, const char* name);

}  // namespace vk::ai
