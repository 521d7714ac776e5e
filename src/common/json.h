// JSON types and the compact UTF-8 writing used on the wire.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace vk {

// Objects keep their members in insertion order.
using Json = nlohmann::ordered_json;

// No blanks between tokens, non-ASCII written as it is. Invalid UTF-8 in a
// text is replaced (U+FFFD) rather than failing the whole answer.
inline std::string dump_compact(const Json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vk
