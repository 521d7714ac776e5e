// Reading the query parameters of the analysis endpoints. A malformed value is
// an unexpected failure of the request: these throw std::runtime_error (500).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"
#include "rest/request_context.h"

namespace vk::activities {

// A decimal integer as users write it: blanks around it and a sign allowed.
std::int64_t decimal_integer(std::string_view text);

// The parameter `name` as a decimal integer, `fallback` when it is absent.
std::int64_t integer_param(const rest::RequestContext& ctx, const char* name,
                           std::int64_t fallback);

// The parameter `name` as a decimal integer; throws when it is absent.
std::int64_t required_integer_param(const rest::RequestContext& ctx, const char* name);
// The parameter `name` as a decimal integer; absent when it is absent or empty.
std::optional<std::int64_t> optional_integer_param(const rest::RequestContext& ctx,
                                                   const char* name);

// The parameter `name` in ASCII lower case, empty when it is absent.
std::string lower_param(const rest::RequestContext& ctx, const char* name);

// The parameter `name` in the query form ("%Y-%m-%d %H:%M:%S.%f", display
// zone); absent when the parameter is absent or empty.
std::optional<Instant> optional_datetime_param(const rest::RequestContext& ctx, const char* name);

}  // namespace vk::activities
