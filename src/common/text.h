// Small text tools shared by every layer: UTF-8 checks and repairs, trimming,
// counting and cutting by characters, letter case.
//
// Valid UTF-8 is the strict form: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing past U+10FFFF. Where a function reads text that is
// not valid, each byte that does not begin a valid sequence stands for one
// character of its own, as U+FFFD would after replace_invalid_utf8().
//
// Pure functions; safe from any thread. A returned view points into the
// argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::text {

// The length in bytes of the valid UTF-8 character at the front of `s`, or 0
// when `s` is empty or does not begin with one.
std::size_t utf8_sequence_length(std::string_view s);

bool is_valid_utf8(std::string_view s);

// `s` with every byte that is not part of a valid sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view s);

// ISO 8859-1 text as UTF-8.
std::string latin1_to_utf8(std::string_view s);

// `s` without the white space at both ends: the characters of the Unicode
// database whose category is Zs or whose bidirectional class is WS, B or S
// (ASCII blanks and controls 0x1C..0x1F, NEL, NBSP, the ideographic space,
// line and paragraph separators, ...).
std::string_view trim(std::string_view s);

// `s` without ASCII white space (" \t\n\v\f\r") at both ends.
std::string_view trim_ascii(std::string_view s);

// The number of characters (code points) of `s`.
std::size_t count_chars(std::string_view s);

// The first `n` characters of `s` (all of it when shorter).
std::string_view first_chars(std::string_view s, std::size_t n);

// The text up to its first line break (LF or CR), or all of it.
std::string_view first_line(std::string_view s);

// `s` with every character replaced by its simple Unicode lower-case mapping
// ("Ä" -> "ä", "Ａ" -> "ａ"); bytes that are not valid UTF-8 are kept as they
// are.
std::string lower(std::string_view s);

// `s` with the ASCII letters A-Z lower-cased and every other byte kept, for
// names of the protocol (media types, file extensions, query keywords).
std::string ascii_lower(std::string_view s);

// A decimal integer as users write it: white space around it (as trim() sees
// it) and one sign allowed. Anything else throws std::runtime_error
// ("invalid literal for int() with base 10: '<text>'").
std::int64_t decimal_integer(std::string_view s);

}  // namespace vk::text
