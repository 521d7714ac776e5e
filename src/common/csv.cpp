#include "common/csv.h"

namespace vk {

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
      // After a closing quote the next byte is never a quote (that would have
      // been a doubled quote), so an empty field here has not begun yet.
      quoted = true;
      ++pos_;
    } else {
      field.push_back(c);
      ++pos_;
    }
  }
  ended_in_quotes_ = quoted;
  fields.push_back(std::move(field));
  return true;
}

void append_csv_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) row += ',';
    append_csv_field(row, fields[i]);
  }
  row += "\r\n";
  return row;
}

}  // namespace vk
