#include "common/text.h"

#include <utf8proc.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace vk::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Reads the character at the front of `s`: its length and code point, or a
// length of 1 and no code point (-1) when `s` does not begin with valid UTF-8.
// `s` must not be empty.
std::size_t next_char(std::string_view s, utf8proc_int32_t* cp) {
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                  static_cast<utf8proc_ssize_t>(s.size()), cp);
  if (n > 0) return static_cast<std::size_t>(n);
  *cp = -1;
  return 1;
}

bool is_space(utf8proc_int32_t cp) {
  if (cp < 0) return false;
  const utf8proc_property_t* p = utf8proc_get_property(cp);
  return p->category == UTF8PROC_CATEGORY_ZS || p->bidi_class == UTF8PROC_BIDI_CLASS_WS ||
         p->bidi_class == UTF8PROC_BIDI_CLASS_B || p->bidi_class == UTF8PROC_BIDI_CLASS_S;
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8_sequence_length(std::string_view s) {
  if (s.empty()) return 0;
  utf8proc_int32_t cp;
  const std::size_t n = next_char(s, &cp);
  return cp < 0 ? 0 : n;
}

bool is_valid_utf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = utf8_sequence_length(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const std::size_t n = utf8_sequence_length(s);
    if (n == 0) {
      out += kReplacement;
      s.remove_prefix(1);
    } else {
      out += s.substr(0, n);
      s.remove_prefix(n);
    }
  }
  return out;
}

std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(static_cast<unsigned char>(c), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  return out;
}

std::string_view trim(std::string_view s) {
  utf8proc_int32_t cp;
  while (!s.empty()) {
    const std::size_t n = next_char(s, &cp);
    if (!is_space(cp)) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    // Step back to the start of the last character; a stray continuation
    // byte is a character of its own and never white space.
    std::size_t start = s.size() - 1;
    while (start > 0 && s.size() - start < 4 && is_continuation(s[start])) --start;
    const std::size_t n = next_char(s.substr(start), &cp);
    if (start + n != s.size()) break;
    if (!is_space(cp)) break;
    s.remove_suffix(n);
  }
  return s;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t count_chars(std::string_view s) {
  std::size_t count = 0;
  utf8proc_int32_t cp;
  while (!s.empty()) {
    s.remove_prefix(next_char(s, &cp));
    ++count;
  }
  return count;
}

std::string_view first_chars(std::string_view s, std::size_t n) {
  std::size_t end = 0;
  utf8proc_int32_t cp;
  for (std::size_t seen = 0; seen < n && end < s.size(); ++seen) {
    end += next_char(s.substr(end), &cp);
  }
  return s.substr(0, end);
}

std::string_view first_line(std::string_view s) { return s.substr(0, s.find_first_of("\r\n")); }

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const auto b = static_cast<unsigned char>(s.front());
    if (b < 0x80) {  // the common case, without a table look-up
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
      s.remove_prefix(1);
      continue;
    }
    utf8proc_int32_t cp;
    const std::size_t n = next_char(s, &cp);
    if (cp < 0) {
      out += s.front();
    } else {
      utf8proc_uint8_t buf[4];
      const auto len = utf8proc_encode_char(utf8proc_tolower(cp), buf);
      out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(len));
    }
    s.remove_prefix(n);
  }
  return out;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

std::int64_t decimal_integer(std::string_view text) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front())) || r.ec != std::errc() ||
      r.ptr != s.data() + s.size()) {
    throw std::runtime_error("invalid literal for int() with base 10: '" + std::string(text) + "'");
  }
  return negative ? -v : v;
}

}  // namespace vk::text
