#include "common/csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

using ::testing::ElementsAre;
using Row = std::vector<std::string>;

std::vector<Row> all_rows(const std::string& text) {
  CsvReader reader(text);
  std::vector<Row> rows;
  Row fields;
  while (reader.next(fields)) rows.push_back(fields);
  return rows;
}

TEST(CsvReader, ReadsQuotedFieldsLineBreaksAndEmptyLines) {
  EXPECT_THAT(
      all_rows("a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",x\n\n,\n"),
      ElementsAre(Row{"a", "b,c", "say \"hi\""}, Row{"two\nlines", "x"}, Row{}, Row{"", ""}));
  EXPECT_THAT(all_rows("last,row"), ElementsAre(Row{"last", "row"}));
  EXPECT_THAT(all_rows(""), ElementsAre());
}

TEST(CsvReader, RowsEndAtEveryLineEndAndQuotesOnlyOpenAField) {
  struct Case {
    const char* text;
    std::vector<Row> rows;
  } cases[] = {
      {"a\rb\r\nc\n", {{"a"}, {"b"}, {"c"}}}, {"\r\n\r", {{}, {}}}, {"\"\"", {{""}}},
      {"\"q\"tail,x", {{"qtail", "x"}}},  // text after the closing quote joins the field
      {"a\"b\",c", {{"a\"b\"", "c"}}},    // a quote inside a field is a character
      {"\"a\r\nb\"", {{"a\r\nb"}}},           {",", {{"", ""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(all_rows(c.text), c.rows) << c.text;
}

TEST(CsvReader, CountsLinesAcrossQuotedBreaksAndNotesAnOpenQuote) {
  CsvReader reader("h\n\"1\n2\n3\",x\n\nlast,\"open\nquote");
  Row fields;
  std::vector<size_t> lines;
  while (reader.next(fields)) {
    lines.push_back(reader.line());
    EXPECT_EQ(reader.ended_in_quotes(), (fields == Row{"last", "open\nquote"}));
  }
  EXPECT_EQ(lines, (std::vector<size_t>{1, 2, 5, 6}));
}

TEST(CsvWriter, QuotesOnlyFieldsThatNeedItAndReadsBack) {
  struct Case {
    std::string field;
    std::string written;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"日本語", "日本語"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\r\nbreak", "\"line\r\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"\"", "\"\"\"\""},
  };
  Row fields;
  for (const auto& c : cases) {
    std::string out = "x";
    append_csv_field(out, c.field);
    EXPECT_EQ(out, "x" + c.written) << c.field;
    fields.push_back(c.field);
  }
  // A row holding all of them reads back as it was written.
  const std::string row = csv_row(fields);
  EXPECT_EQ(row.substr(row.size() - 2), "\r\n");
  EXPECT_THAT(all_rows(row), ElementsAre(fields));
  EXPECT_EQ(csv_row({"a", "b"}), "a,b\r\n");
  EXPECT_EQ(csv_row({}), "\r\n");
}

}  // namespace
}  // namespace vk
