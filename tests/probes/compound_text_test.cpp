#include "probes/compound_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vk::probes {
namespace {

struct Case {
  const char* what;
  std::string input;
  std::string utf8;
  bool clean;
};

// "\uFFFD" as the decoder writes it.
const std::string R = "\xEF\xBF\xBD";

TEST(CompoundText, ReadsTheSetsOlderClientsWrite) {
  const Case cases[] = {
      {"ASCII", "Terminal - bash", "Terminal - bash", true},
      {"JIS X 0208 in GR", "\x1b$)B\xc6\xfc\xcb\xdc\xb8\xec", "日本語", true},
      {"JIS X 0208 in GL, back to ASCII", "\x1b$(B\x46\x7c\x4b\x5c\x38\x6c\x1b(B - x", "日本語 - x",
       true},
      {"the short designation ESC $ B", "\x1b$B\x46\x7c\x1b(Bx", "日x", true},
      {"JIS X 0212", "\x1b$)D\xb0\xa1", "丂", true},
      {"JIS X 0201 katakana and Roman", "\x1b)I\xb1\xb2\x1b(J\x5c\x7e", "ｱｲ¥‾", true},
      {"Latin-1 right half from the start", "caf\xe9 \xa0", "café \u00a0", true},
      {"ISO 8859-7 right half", "\x1b-F\xe1\xe2", "αβ", true},
      {"GB 2312", "\x1b$)A\xc4\xe3\xba\xc3", "你好", true},
      {"KS C 5601", "\x1b$)C\xc7\xd1", "한", true},
      {"a UTF-8 segment", "a\x1b%G\xe2\x82\xac\x1b%@b", "a€b", true},
      {"an extended segment in Big5",
       std::string("\x1b%/2\x80\x89") + "big5-0" + "\x02\xa4\xa4" + "!", "中!", true},
      {"directions are dropped", "\x9b\x31]abc\x9b]", "abc", true},
      {"two lines", "\x1b$)B\xc6\xfc\nsecond", "日\nsecond", true},
      {"each item of a list starts afresh", std::string("\x1b$)B\xc6\xfc\0\xe9", 8), "日é", true},
      {"empty", "", "", true},
  };
  for (const auto& c : cases) {
    const DecodedText d = compound_text_to_utf8(c.input);
    EXPECT_EQ(d.utf8, c.utf8) << c.what;
    EXPECT_EQ(d.clean, c.clean) << c.what;
  }
}

TEST(CompoundText, WhatCannotBeReadBecomesOneReplacementAndTheRestIsRead) {
  const Case cases[] = {
      {"an escape cut short", "abc\x1b$", "abc" + R, false},
      {"a character cut short", "\x1b$)B\xc6\xfc\xcb", "日" + R, false},
      {"a broken escape", "\x1b\x01x", R + R + "x", false},
      {"an unknown set", "\x1b(Zab\x1b(Bc", R + R + "c", false},
      {"an unknown sequence", "a\x1b#5b", "a" + R + "b", false},
      {"a code JIS X 0208 leaves empty", "\x1b$)B\xa9\xa1\xc6\xfc", R + "日", false},
      {"halves mixed in one character",
       "\x1b$)B\xc6"
       "a",
       R + "a", false},
      {"an extended segment cut short",
       "\x1b%/2\x80\x90"
       "big5",
       R, false},
      {"an extended segment of an unknown set",
       "\x1b%/1\x80\x85"
       "foo\x02x"
       "y",
       R + "y", false},
      {"an extended segment without length bytes", "\x1b%/2ab", R + "ab", false},
      {"controls",
       "a\x07"
       "b\x85"
       "c\x7f",
       "a" + R + "b" + R + "c" + R, false},
      {"invalid UTF-8 and a NUL in a UTF-8 segment",
       std::string("\x1b%G\xff"
                   "a\0b",
                   7),
       R + "a" + R + "b", false},
      {"a control sequence that is no direction",
       "\x9b"
       "5mx",
       R + "x", false},
      {"a control sequence cut short", "x\x9b\x31", "x" + R, false},
  };
  for (const auto& c : cases) {
    const DecodedText d = compound_text_to_utf8(c.input);
    EXPECT_EQ(d.utf8, c.utf8) << c.what;
    EXPECT_EQ(d.clean, c.clean) << c.what;
  }
}

}  // namespace
}  // namespace vk::probes
