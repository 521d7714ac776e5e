// Compression of the program's own answers (lists, totals, pages built per
// request). The HTTP library would compress any text answer for a client
// that accepts it, brotli at its slowest setting: some 200 ms for a day's
// 130 kB list, many times what the list took to build. Answers are gzipped
// here instead (a few milliseconds for the same list, and no larger than
// a fast brotli on such JSON); the library is kept from coding anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vk::backend {

// Bodies below this size go as they are: coding them saves next to nothing.
inline constexpr std::size_t kSmallestCodedBody = 1024;

// Whether an answer of `content_type` is text worth coding (text/*, JSON,
// JavaScript, XML, SVG).
bool is_codable_type(std::string_view content_type);

// `body` with gzip's coding; nullopt when the coder fails.
std::optional<std::string> gzip_body(std::string_view body);

}  // namespace vk::backend
