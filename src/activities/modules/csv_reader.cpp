#include "activities/modules/csv_reader.h"

namespace vk::activities {

bool CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (pos_ >= text_.size()) return false;
  row_line_ = line_;
  // An empty line: no fields at all.
  if (text_[pos_] == '\n' || text_[pos_] == '\r') {
    pos_ += (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
    ++line_;
    return true;
  }
  std::string field;
  bool quoted = false;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (quoted) {
      if (c == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          field.push_back('"');
          pos_ += 2;
        } else {
          quoted = false;
          ++pos_;
        }
        continue;
      }
      if (c == '\n') ++line_;
      field.push_back(c);
      ++pos_;
      continue;
    }
    if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      ++pos_;
    } else if (c == '\n' || c == '\r') {
      pos_ += (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
      ++line_;
      fields.push_back(std::move(field));
      return true;
    } else if (c == '"' && field.empty()) {
      quoted = true;
      ++pos_;
    } else {
      field.push_back(c);
      ++pos_;
    }
  }
  fields.push_back(std::move(field));
  return true;
}

}  // namespace vk::activities
