#include "ai/learning_rows.h"

#include <stdexcept>

#include "common/csv.h"
#include "common/files.h"

namespace vk::ai {

namespace {

std::vector<std::string> header() { return {"title", "category_id", "name"}; }

}  // namespace

std::string learning_csv(const std::vector<LearningRow>& rows) {
  std::string out = csv_row(header());
  for (const LearningRow& r : rows) out += csv_row({r.title, r.category_id, r.name});
  return out;
}

std::vector<LearningRow> parse_learning_csv(std::string_view text) {
  CsvReader reader(text);
  std::vector<std::string> fields;
  if (!reader.next(fields) || fields != header()) {
    throw std::runtime_error("learning data: the header is not 'title,category_id,name'");
  }
  std::vector<LearningRow> rows;
  while (reader.next(fields)) {
    if (reader.ended_in_quotes()) {
      throw std::runtime_error("learning data: unterminated quoted field");
    }
    if (fields.size() != 3) {
      throw std::runtime_error("learning data: line " + std::to_string(reader.line()) +
                               " does not hold three fields");
    }
    rows.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
  }
  return rows;
}

void write_csv(const std::filesystem::path& path, const std::vector<LearningRow>& rows) {
  if (rows.empty()) throw std::invalid_argument("no learning data to write");
  write_file_atomic(path, learning_csv(rows));
}

std::vector<LearningRow> read_csv(const std::filesystem::path& path) {
  return parse_learning_csv(read_file(path));
}

}  // namespace vk::ai
