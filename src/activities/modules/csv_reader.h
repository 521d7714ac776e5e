// Reads comma-separated text with double-quote quoting, no header, row by row:
// a quoted field may hold commas, line breaks and doubled quotes (""); rows end
// at "\n", "\r\n" or "\r" outside quotes. An empty line is a row without
// fields. Text after a closing quote up to the next comma joins the field.
// Reads from a view; the text must outlive the reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vk::activities {

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // Fills `fields` with the next row; false at the end of the text.
  bool next(std::vector<std::string>& fields);
  // The 1-based line on which the row last read began.
  std::size_t line() const { return row_line_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t row_line_ = 0;
};

}  // namespace vk::activities
