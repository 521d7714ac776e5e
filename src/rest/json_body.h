// Reading a request body as JSON within fixed bounds, so that no body can
// make the server recurse without end or swell far beyond its own size.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/json.h"

namespace vk::rest {

// Arrays and objects nested in one another, counting the outermost one. The
// deepest body a client of this server sends is four levels; copying,
// comparing and writing a value recurse once per level.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Values of a whole body (every number, text, literal, array and object).
// A bulk post of the largest allowed number of records holds about half
// of this.
inline constexpr std::size_t kMaxJsonValues = 1'000'000;

// Parses `text` as one JSON value. Throws ParseError (400) for a text that
// is not JSON, that nests deeper than kMaxJsonDepth or that holds more than
// kMaxJsonValues values; the refusal is found while parsing, before the
// value is built any deeper or larger.
Json parse_json_body(std::string_view text);

}  // namespace vk::rest
