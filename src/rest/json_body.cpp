#include "rest/json_body.h"

#include <string>

#include "rest/errors.h"

namespace vk::rest {
namespace {

// Raised inside the parser's callback to stop it; the value built so far is
// dropped on the way out.
struct OutOfBounds {
  std::string reason;
};

}  // namespace

Json parse_json_body(std::string_view text) {
  std::size_t values = 0;
  auto guard = [&values](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // `depth` counts the containers around the one that opens.
    if (opens && static_cast<std::size_t>(depth) >= kMaxJsonDepth) {
      throw OutOfBounds{"arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) +
                        " levels"};
    }
    if ((opens || event == Json::parse_event_t::value) && ++values > kMaxJsonValues) {
      throw OutOfBounds{"more than " + std::to_string(kMaxJsonValues) + " values"};
    }
    return true;
  };
  try {
    return Json::parse(text, guard);
  } catch (const OutOfBounds& e) {
    throw ParseError(e.reason);
  } catch (const Json::exception& e) {
    // Also a number beyond the range of a double (out_of_range).
    throw ParseError(e.what());
  }
}

}  // namespace vk::rest
