// Comma-separated text with double-quote quoting, read row by row and written
// field by field.
//
// Reading: a quoted field may hold commas, line breaks and doubled quotes
// (""); rows end at "\n", "\r\n" or "\r" outside quotes; an empty line is a
// row without fields; text after a closing quote up to the next comma joins
// the field. No header handling: the first row is a row like any other.
//
// Writing: a field is quoted (inner quotes doubled) only when it holds a
// comma, a double quote, CR or LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Reads from a view; the text must outlive the reader. One thread at a time.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // Fills `fields` with the next row; false at the end of the text.
  bool next(std::vector<std::string>& fields);
  // The 1-based line on which the row last read began.
  std::size_t line() const { return row_line_; }
  // True when the text ended inside a quoted field: the last field of the
  // row last read then holds the rest of the text.
  bool ended_in_quotes() const { return ended_in_quotes_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t row_line_ = 0;
  bool ended_in_quotes_ = false;
};

// Appends `field` to `out`, quoted when it needs to be.
void append_csv_field(std::string& out, std::string_view field);

// One row of `fields`, separated by commas and ended by CR LF.
std::string csv_row(const std::vector<std::string>& fields);

}  // namespace vk
