// Small text helpers of the probes.
#pragma once

#include <string>
#include <string_view>

namespace vk::awatch {

// The text up to its first line break (LF or CR), or all of it.
std::string first_line(std::string_view text);

// `text` with every byte that is not part of a valid UTF-8 sequence replaced
// by U+FFFD.
std::string valid_utf8(std::string_view text);

// ISO 8859-1 text as UTF-8.
std::string latin1_to_utf8(std::string_view text);

}  // namespace vk::awatch
