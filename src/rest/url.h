// Percent-encoding of paths and query strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rest/http.h"

namespace vk::rest {

// Decodes %XX escapes (and "+" as a blank when `plus_is_space`). Answers
// nothing for a malformed escape.
std::optional<std::string> percent_decode(std::string_view s, bool plus_is_space);

// Splits "a=1&b=2" into decoded pairs, keeping blank values; pairs that do not
// decode are dropped.
Pairs parse_query(std::string_view query);

// Form encoding of one value: letters, digits and "_.-~" stay, a blank becomes
// "+", everything else %XX.
std::string quote_plus(std::string_view s);

// "k=v&k2=v2" from pairs, each part form-encoded.
std::string encode_query(const Pairs& pairs);

}  // namespace vk::rest
