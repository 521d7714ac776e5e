#include "ai/learning_rows.h"

#include <stdexcept>

#include "common/files.h"

namespace vk::ai {

namespace {

constexpr std::string_view kHeader = "title,category_id,name";

void append_field(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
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

// Reads the records of CSV text: fields split at commas, records at CR LF
// (or a bare LF), quotes as written by learning_csv.
std::vector<std::vector<std::string>> parse_records(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  bool field_started = false;
  std::size_t i = 0;
  auto end_field = [&] {
    record.push_back(std::move(field));
    field.clear();
    field_started = false;
  };
  while (i < text.size()) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
      } else {
        field += c;
      }
      ++i;
      continue;
    }
    if (c == '"' && !field_started && field.empty()) {
      quoted = true;
      field_started = true;
    } else if (c == ',') {
      end_field();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_field();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
      field_started = true;
    }
    ++i;
  }
  if (quoted) throw std::runtime_error("learning data: unterminated quoted field");
  if (field_started || !field.empty() || !record.empty()) {
    end_field();
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::string learning_csv(const std::vector<LearningRow>& rows) {
  std::string out(kHeader);
  out += "\r\n";
  for (const LearningRow& r : rows) {
    append_field(out, r.title);
    out += ',';
    append_field(out, r.category_id);
    out += ',';
    append_field(out, r.name);
    out += "\r\n";
  }
  return out;
}

std::vector<LearningRow> parse_learning_csv(std::string_view text) {
  auto records = parse_records(text);
  if (records.empty() || records[0] != std::vector<std::string>{"title", "category_id", "name"}) {
    throw std::runtime_error("learning data: the header is not 'title,category_id,name'");
  }
  std::vector<LearningRow> rows;
  rows.reserve(records.size() - 1);
  for (std::size_t i = 1; i < records.size(); ++i) {
    auto& r = records[i];
    if (r.size() != 3) {
      throw std::runtime_error("learning data: line " + std::to_string(i + 1) +
                               " does not hold three fields");
    }
    rows.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2])});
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
