#include "common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vk::text {
namespace {

// "\xEF\xBF\xBD", U+FFFD, as the replacement of one byte.
const std::string R = "\xEF\xBF\xBD";

// One input and what a function makes of it.
struct Mapping {
  std::string in;
  std::string out;
};

template <typename Function>
void expect_each(Function f, const std::vector<Mapping>& cases) {
  for (const auto& c : cases) EXPECT_EQ(f(c.in), c.out) << c.in;
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string replaced;  // replace_invalid_utf8(bytes)
  size_t chars;          // count_chars(bytes)
};

const Utf8Case kUtf8Cases[] = {
    {"empty", "", "", 0},
    {"ascii", "plain", "plain", 5},
    {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
     "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", 3},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", 1},
    {"NUL is text", std::string("a\0b", 3), std::string("a\0b", 3), 3},
    {"stray continuation", "a\x80z", "a" + R + "z", 3},
    {"C0 and C1 never begin a character", "\xC0\xAF\xC1\xBF", R + R + R + R, 4},
    {"overlong three-byte form", "\xE0\x80\xAF", R + R + R, 3},
    {"overlong four-byte form", "\xF0\x80\x80\xAF", R + R + R + R, 4},
    {"surrogate", "\xED\xA0\x80", R + R + R, 3},
    {"last surrogate", "\xED\xBF\xBF", R + R + R, 3},
    {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, 4},
    {"F5 and above", "\xF5\xFF", R + R, 2},
    {"truncated at the end", "x\xE6\x97", "x" + R + R, 3},
    {"cut short by ASCII", "\xE6\x97z", R + R + "z", 3},
    {"valid after invalid", "\xFF\xE6\x97\xA5", R + "\xE6\x97\xA5", 2},
};

TEST(Utf8, ValidityReplacementAndCountsAgreeOnEveryCase) {
  for (const auto& c : kUtf8Cases) {
    const bool valid = c.replaced == c.bytes;
    EXPECT_EQ(is_valid_utf8(c.bytes), valid) << c.name;
    EXPECT_EQ(replace_invalid_utf8(c.bytes), c.replaced) << c.name;
    EXPECT_TRUE(is_valid_utf8(c.replaced)) << c.name;
    EXPECT_EQ(count_chars(c.bytes), c.chars) << c.name;
    // Each byte that is not text becomes one U+FFFD: one character each way.
    EXPECT_EQ(count_chars(c.replaced), c.chars) << c.name;
    // Cutting at every length keeps whole characters and loses none.
    for (size_t n = 0; n <= c.chars + 1; ++n) {
      const std::string_view cut = first_chars(c.bytes, n);
      EXPECT_EQ(count_chars(cut), std::min(n, c.chars)) << c.name << " n=" << n;
      EXPECT_EQ(c.bytes.substr(0, cut.size()), cut) << c.name;
    }
  }
}

TEST(Utf8, SequenceLengthIsThatOfTheFirstCharacterOrZero) {
  struct Case {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"", 0},
      {"ab", 1},
      {"\xC3\xA9z", 2},
      {"\xE6\x97\xA5\xE6", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xF0\x9F\x98", 0},
      {"\xED\xA0\x80", 0},
      {"\x80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_sequence_length(c.bytes), c.length) << c.bytes;
}

TEST(Utf8, CutsBetweenCharactersNeverInside) {
  EXPECT_EQ(first_chars("日本語abc", 2), "日本");
  EXPECT_EQ(first_chars("日本語abc", 4), "日本語a");
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(first_chars("ab" + emoji + "c", 3), "ab" + emoji);
  EXPECT_EQ(first_chars("abc", 0), "");
  EXPECT_EQ(first_chars("abc", 10), "abc");
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  expect_each(
      trim,
      {
          {"", ""},
          {" \t\n\v\f\r", ""},
          {"  a b  ", "a b"},
          {"\xE3\x80\x80全角\xE3\x80\x80", "全角"},                    // U+3000 ideographic space
          {"\xC2\xA0x\xC2\x85", "x"},                                  // NBSP, NEL
          {"\xE2\x80\xA8x\xE2\x80\xA9", "x"},                          // line, paragraph separators
          {"\xE2\x80\x80x\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F", "x"},  // U+2000, 200A, 202F, 205F
          {"\xE1\x9A\x80x\x1C\x1F", "x"},                              // U+1680, ASCII separators
          {"\xE2\x80\x8Bx\xE2\x80\x8B",
           "\xE2\x80\x8Bx\xE2\x80\x8B"},                 // zero width space is not blank
          {"\xE1\xA0\x8Ex", "\xE1\xA0\x8Ex"},            // U+180E no longer a space
          {" \xC0\xA0x\xC0\xA0 ", "\xC0\xA0x\xC0\xA0"},  // an overlong space is no space
          {" \x80", "\x80"},                             // a stray byte stays
          {"\xE3\x80 ", "\xE3\x80"},                     // nor is a cut-off character
      });
}

TEST(Trim, AsciiTrimKeepsUnicodeBlanks) {
  expect_each(trim_ascii, {
                              {"", ""},
                              {" \t\n\v\f\r", ""},
                              {"\r\n key = v \t", "key = v"},
                              {"\xE3\x80\x80x\xC2\xA0", "\xE3\x80\x80x\xC2\xA0"},
                              {"\x1Cx", "\x1Cx"},
                          });
}

TEST(LetterCase, LowerCasesUnicodeAndCountsCodePoints) {
  EXPECT_EQ(lower("Report ÄÖÜ ΣΑΣ ＡＢＣ 日本"), "report äöü σασ ａｂｃ 日本");
  EXPECT_EQ(lower(std::string("A\xffZ", 3)), std::string("a\xffz", 3));
  EXPECT_EQ(count_chars("日本語abc"), 6u);
  EXPECT_EQ(count_chars(""), 0u);
}

TEST(LetterCase, AsciiLowerLeavesEveryOtherByte) {
  expect_each(ascii_lower, {
                               {"", ""},
                               {"Text/HTML; Charset=UTF-8", "text/html; charset=utf-8"},
                               {".PNG", ".png"},
                               {"@[`{", "@[`{"},  // the neighbours of A-Z and a-z
                               {"ÄÖÜ ＡＢＣ", "ÄÖÜ ＡＢＣ"},
                               {"\xC4\xD6", "\xC4\xD6"},  // Latin-1 capitals are not ASCII
                           });
}

TEST(Conversions, Latin1BecomesUtf8AndFirstLineStopsAtEitherBreak) {
  EXPECT_EQ(latin1_to_utf8("caf\xE9 \xFF\x80"), "café ÿ\xC2\x80");
  EXPECT_EQ(latin1_to_utf8("plain"), "plain");
  EXPECT_EQ(first_line("one\ntwo"), "one");
  EXPECT_EQ(first_line("one\r\ntwo"), "one");
  EXPECT_EQ(first_line("only"), "only");
  EXPECT_EQ(first_line("\nsecond"), "");
}

}  // namespace
}  // namespace vk::text
