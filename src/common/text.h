// UTF-8 text as users and files write it: validity, blanks, characters and
// decimal integers. All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The length of the well-formed UTF-8 sequence starting at text[i] (no
// overlong forms, no surrogates), or 0 when none starts there. Requires
// i < text.size().
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);
// True when all of `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// `text` without white space (ideographic and other Unicode blanks included)
// at both ends.
std::string_view trim_unicode(std::string_view text);
// The number of characters (code points) of UTF-8 text.
std::size_t count_chars(std::string_view text);
// The first `n` characters of UTF-8 text (all of it when shorter).
std::string first_chars(std::string_view text, std::size_t n);

// A decimal integer as users write it: blanks around it and one sign allowed.
// Anything else throws std::runtime_error ("invalid literal for int() with
// base 10: '<text>'").
std::int64_t decimal_integer(std::string_view text);

}  // namespace vk
