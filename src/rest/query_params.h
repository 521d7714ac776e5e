// Reading the query parameters of a request into values: the one reader the
// endpoints use. A parameter's value is its last one as sent. A required
// parameter that is absent, and a value that does not read, are unexpected
// failures of the request: these throw std::runtime_error (the 500 page).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/datetime.h"
#include "rest/request_context.h"

namespace vk::rest {

// What a parameter sent with an empty value counts as.
enum class EmptyValue {
  kAbsent,     // as if it had not been sent
  kMalformed,  // a value that does not read
};

// The parameter in ASCII lower case; `fallback` when it is absent.
std::string lower_param(const RequestContext& ctx, std::string_view name,
                        std::string_view fallback = "");

// Integers as decimal_integer (common/text.h) reads them: blanks around and a
// sign allowed.
std::optional<std::int64_t> integer_param(const RequestContext& ctx, std::string_view name,
                                          EmptyValue empty);
// `fallback` when the parameter is absent; an empty value is malformed.
std::int64_t integer_param(const RequestContext& ctx, std::string_view name, std::int64_t fallback);
// Throws when the parameter is absent; an empty value is malformed.
std::int64_t required_integer_param(const RequestContext& ctx, std::string_view name);

// Date-times in the query form, "%Y-%m-%d %H:%M:%S.%f" (a fraction of one to
// six digits), read as a wall-clock time of the display zone or, when
// `utc_offset` is given ("+09:00"), of that fixed offset.
std::optional<Instant> datetime_param(const RequestContext& ctx, std::string_view name,
                                      EmptyValue empty);
// Throws when the parameter is absent; an empty value is malformed.
Instant required_datetime_param(const RequestContext& ctx, std::string_view name,
                                std::string_view utc_offset = "");
// `start` and `end`, both required.
TimeRange required_range(const RequestContext& ctx);

// The query-form text `text` of parameter `name` as an instant; throws
// std::runtime_error naming the parameter and the form when it does not read.
// The reading of every date-time parameter above.
Instant parse_datetime_param(std::string_view name, const std::string& text,
                             std::string_view utc_offset = "");

}  // namespace vk::rest
