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

// Members of one object. An object is built by looking each new member up
// among those before it, so its members cost time by their square: the
// bound keeps the costliest body within a second's work, while no client of
// this server sends an object of more than a few dozen members.
inline constexpr std::size_t kMaxJsonMembers = 1000;

// Values of a whole body (every number, text, literal, array and object).
// A bulk post of the largest allowed number of records holds about half
// of this.
inline constexpr std::size_t kMaxJsonValues = 1'000'000;

// Parses `text` as one JSON value. Throws ParseError (400) for a text that
// is not JSON, that nests deeper than kMaxJsonDepth, that has an object of
// more than kMaxJsonMembers members or that holds more than kMaxJsonValues
// values; the refusal is found while parsing, before the value is built any
// deeper or larger.
Json parse_json_body(std::string_view text);

}  // namespace vk::rest
