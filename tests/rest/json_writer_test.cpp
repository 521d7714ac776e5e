#include "rest/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/json.h"

namespace vk::rest {
namespace {

std::string string_literal(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

std::string double_text(double number) {
  std::string out;
  append_json_double(out, number);
  return out;
}

TEST(JsonString, EscapesQuotesBackslashesAndEveryControlCharacter) {
  struct Case {
    std::string text;
    std::string literal;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"a/b", R"("a/b")"},  // the solidus needs no escape
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01\x1f", R"("\u0001\u001f")"},
      {"\x0b\x1b", R"("\u000b\u001b")"},
      {"\x7f", "\"\x7f\""},  // DEL is not a control character of JSON
      {"日本語 é 😀", "\"日本語 é 😀\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(string_literal(c.text), c.literal) << c.literal;
    EXPECT_EQ(Json::parse(c.literal).get<std::string>(), c.text) << c.literal;
  }
}

TEST(JsonString, EachByteThatIsNotUtf8BecomesOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
  } cases[] = {
      {"stray continuation", "a\x80z", "\"a" + r + "z\""},
      {"invalid lead", "\xFF", "\"" + r + "\""},
      {"overlong slash", "\xC0\xAF", "\"" + r + r + "\""},
      {"surrogate", "\xED\xA0\x80", "\"" + r + r + r + "\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},
      {"truncated before a quote", "\xE6\x97\"", "\"" + r + r + "\\\"\""},
      {"valid around invalid", "é\xFFé", "\"é" + r + "é\""},
  };
  for (const auto& c : cases) {
    const std::string literal = string_literal(c.text);
    EXPECT_EQ(literal, c.literal) << c.name;
    EXPECT_NO_THROW(Json::parse(literal)) << c.name;
  }
}

TEST(JsonNumber, DoublesAlwaysReadAsDoublesAndBackAsTheSameValue) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {-2.5, "-2.5"},
      {12.25, "12.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {-1.5e300, "-1.5e+300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(double_text(c.number), c.text) << c.text;
    const Json read = Json::parse(c.text);
    EXPECT_TRUE(read.is_number_float()) << c.text;
    EXPECT_EQ(read.get<double>(), c.number) << c.text;
  }
}

TEST(JsonNumber, NotANumberAndInfinityAreNull) {
  for (double d : {std::nan(""), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(double_text(d), "null");
  }
}

TEST(JsonWriter, SeparatesMembersAndElementsAtEveryDepth) {
  JsonWriter w;
  w.begin_object()
      .key("n")
      .value(std::numeric_limits<std::int64_t>::min())
      .key("max")
      .value(std::numeric_limits<std::int64_t>::max())
      .key("i")
      .value(-7)
      .key("d")
      .value(2.0)
      .key("t")
      .value(true)
      .key("f")
      .value(false)
      .key("none")
      .null()
      .key("s")
      .value("x")
      .key("list")
      .begin_array()
      .begin_object()
      .end_object()
      .begin_array()
      .end_array()
      .value(1)
      .raw(R"({"pre":"made"})")
      .end_array()
      .key("k\"ey")
      .begin_object()
      .key("inner")
      .value(std::string_view("v"))
      .end_object()
      .end_object();
  const std::string text = w.take();
  EXPECT_EQ(text, R"({"n":-9223372036854775808,"max":9223372036854775807,"i":-7,"d":2.0,"t":true,)"
                  R"("f":false,"none":null,"s":"x","list":[{},[],1,{"pre":"made"}],)"
                  R"("k\"ey":{"inner":"v"}})");
  EXPECT_EQ(Json::parse(text)["list"][3]["pre"], "made");
}

TEST(JsonWriter, TopLevelValuesStandAlone) {
  EXPECT_EQ(JsonWriter().value("only").take(), R"("only")");
  EXPECT_EQ(JsonWriter().begin_array().value(1.5).value(2).end_array().take(), "[1.5,2]");
  EXPECT_EQ(JsonWriter().null().take(), "null");
}

}  // namespace
}  // namespace vk::rest
