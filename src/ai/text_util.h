// Small UTF-8 helpers of the text analysis.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vk::ai {

// The number of code points of UTF-8 text; each byte of an invalid sequence
// counts as one.
std::size_t count_code_points(std::string_view text);

// `text` with every code point replaced by its simple Unicode lower-case
// mapping; bytes that are not valid UTF-8 are kept as they are.
std::string lower_unicode(std::string_view text);

}  // namespace vk::ai
