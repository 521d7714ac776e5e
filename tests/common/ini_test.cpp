#include "common/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

std::vector<IniSection> parse_text(std::string_view text) {
  return parse_ini(split_ini_lines(text).lines);
}

// The line (1-based) of the IniError that `text` raises, or 0.
int error_line(std::string_view text) {
  try {
    parse_text(text);
  } catch (const IniError& e) {
    return e.line();
  }
  return 0;
}

TEST(IniFile, ReadsKeysWithoutLetterCaseAndFallsBackToDefault) {
  auto ini = IniFile::parse(
      "\xEF\xBB\xBF# comment\n[DEFAULT]\nEv_Producer_Class = HttpEventProducer\n"
      "multi = a\n  b\n[server]\n; c\nurl: http://x\n");
  EXPECT_EQ(ini.get("DEFAULT", "ev_producer_class"), "HttpEventProducer");
  EXPECT_EQ(ini.get("DEFAULT", "multi"), "a\nb");
  EXPECT_EQ(ini.get("server", "URL"), "http://x");
  EXPECT_EQ(ini.get("server", "EV_PRODUCER_CLASS"), "HttpEventProducer");
  EXPECT_FALSE(ini.get("server", "missing"));
}

TEST(IniFile, RefusesMalformedFiles) {
  for (const char* text :
       {"key = v\n", "[a]\njust words\n", "[a]\n[a]\n", "[a]\nk=1\nK=2\n", "[a\n"}) {
    EXPECT_THROW(IniFile::parse(text), IniError) << text;
  }
}

TEST(IniFile, SectionNamesKeepTheirCaseAndTheirOwnKeysComeFirst) {
  auto ini = IniFile::parse("[DEFAULT]\nk = default\n[Server]\nK = own\n");
  EXPECT_TRUE(ini.has_section("Server"));
  EXPECT_FALSE(ini.has_section("server"));
  EXPECT_EQ(ini.get("Server", "k"), "own");
  EXPECT_EQ(ini.get("server", "k"), "default");  // no such section: [DEFAULT] alone
  EXPECT_EQ(ini.get("Server", "other"), std::nullopt);
}

TEST(IniGrammar, SplitsLinesKeepingWhatAWriterNeeds) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    bool bom;
    bool crlf;
  } cases[] = {
      {"", {}, false, false},
      {"a\nb", {"a", "b"}, false, false},
      {"a\r\nb\r\n", {"a", "b"}, false, true},
      {"a\nb\r\n", {"a", "b"}, false, false},  // the first line decides
      {"\xEF\xBB\xBF[s]\r\n", {"[s]"}, true, true},
      {"\n\n", {"", ""}, false, false},
  };
  for (const auto& c : cases) {
    const IniLines split = split_ini_lines(c.text);
    EXPECT_EQ(split.lines, c.lines) << c.text;
    EXPECT_EQ(split.bom, c.bom) << c.text;
    EXPECT_EQ(split.crlf, c.crlf) << c.text;
  }
}

TEST(IniGrammar, KeepsNamesAsWrittenWithTheLinesOfEachPart) {
  const auto sections = parse_text(
      "; head\n"              // 0
      "[ First ]\n"           // 1
      "Key = value \n"        // 2
      "  # a comment\n"       // 3
      "Multi: one\n"          // 4
      "\ttwo\n"               // 5
      "  three\n"             // 6
      "\n"                    // 7
      "  indented = alone\n"  // 8: a key line of its own after the blank
      "[second]\n"            // 9
      "empty =\n"             // 10
      "url = http://x:8\n"    // 11: split at the first separator
  );
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].name, "First");
  EXPECT_EQ(sections[0].header_line, 1u);
  EXPECT_EQ(sections[1].name, "second");
  EXPECT_EQ(sections[1].header_line, 9u);
  struct Want {
    const char* key;
    const char* value;
    size_t first_line;
    size_t last_line;
  };
  auto expect_entries = [](const IniSection& s, std::vector<Want> want) {
    ASSERT_EQ(s.entries.size(), want.size()) << s.name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(s.entries[i].key, want[i].key);
      EXPECT_EQ(s.entries[i].value, want[i].value) << want[i].key;
      EXPECT_EQ(s.entries[i].first_line, want[i].first_line) << want[i].key;
      EXPECT_EQ(s.entries[i].last_line, want[i].last_line) << want[i].key;
    }
  };
  // A comment inside a value neither continues nor ends it.
  expect_entries(
      sections[0],
      {{"Key", "value", 2, 2}, {"Multi", "one\ntwo\nthree", 4, 6}, {"indented", "alone", 8, 8}});
  expect_entries(sections[1], {{"empty", "", 10, 10}, {"url", "http://x:8", 11, 11}});
}

TEST(IniGrammar, NamesTheLineOfEachError) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"[a]\nk = 1\n", 0},
      {"# c\nkey = before any section\n", 2},
      {"[a]\njust words\n", 2},
      {"[a]\n= no key\n", 2},
      {"[a]\n\n[b\n", 3},
      {"[a]\n[b]\n[a]\n", 3},
      {"[a]\nk = 1\nk: 2\n", 3},
      {"[a]\nk = 1\n[b]\nk = 2\nK = 3\n", 0},  // keys differ by case, or by section
  };
  for (const auto& c : cases) EXPECT_EQ(error_line(c.text), c.line) << c.text;
}

TEST(IniFile, NamesTheLineOfAKeyRepeatedInAnotherCase) {
  try {
    IniFile::parse("[a]\nKey = 1\n\nkey = 2\n");
    ADD_FAILURE() << "no error";
  } catch (const IniError& e) {
    EXPECT_EQ(e.line(), 4);
  }
}

}  // namespace
}  // namespace vk
