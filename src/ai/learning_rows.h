// Learning rows and their CSV file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vk::ai {

// One learning row: the text of an activity ("app title"), the id of its
// category as decimal text, and the category's name.
struct LearningRow {
  std::string title;
  std::string category_id;
  std::string name;
  bool operator==(const LearningRow&) const = default;
};

// The CSV text of `rows`: UTF-8 without byte-order mark, the header
// "title,category_id,name", one line per row, every line ended by CR LF;
// a field is quoted (inner quotes doubled) only when it holds a comma, a
// double quote, CR or LF.
std::string learning_csv(const std::vector<LearningRow>& rows);

// Reads that text back; every value as text. Throws std::runtime_error on a
// wrong header, a line without three fields or an unterminated quote.
std::vector<LearningRow> parse_learning_csv(std::string_view text);

// Writes `rows` to `path` (throws std::invalid_argument when there are none,
// vk::FileError when the file cannot be written) and reads such a file.
void write_csv(const std::filesystem::path& path, const std::vector<LearningRow>& rows);
std::vector<LearningRow> read_csv(const std::filesystem::path& path);

}  // namespace vk::ai
