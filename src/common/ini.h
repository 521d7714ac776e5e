// INI text with the usual desktop rules, read by one grammar:
// "[section]" headers; "key = value" or "key: value" lines, split at the first
// "=" or ":", blanks around the key and the value not part of them; lines
// whose first non-blank character is "#" or ";" are comments; an indented line
// right after a key line continues its value (on a new line of the value); a
// blank line ends a value. A leading UTF-8 byte-order mark is skipped.
//
// Two views of it: IniFile, the settings as a program reads them (keys
// without letter case, [DEFAULT] seen through every section), and the parsed
// structure below, with names as written and line numbers, for a layer that
// keeps and rewrites the file's own lines.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

class IniError : public std::runtime_error {
 public:
  // `line` is 1-based.
  IniError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

// An INI text as its lines, without their line ends.
struct IniLines {
  std::vector<std::string> lines;
  bool bom = false;   // the text began with a UTF-8 byte-order mark
  bool crlf = false;  // its first line ended in CR LF
};

// Splits `text` at LF, dropping the byte-order mark and the CR of each CR LF.
IniLines split_ini_lines(std::string_view text);

struct IniEntry {
  std::string key;  // as written
  std::string value;
  std::size_t first_line = 0;  // 0-based indexes into the lines parsed
  std::size_t last_line = 0;   // the last continuation line
};

struct IniSection {
  std::string name;  // as written
  std::size_t header_line = 0;
  std::vector<IniEntry> entries;  // in file order
};

// The sections of `lines`, in file order. Section and key names are compared
// as written. Throws IniError for a key before the first section header, a
// line that is neither a header, a comment nor a key, an unterminated
// header, and a repeated section or key.
std::vector<IniSection> parse_ini(const std::vector<std::string>& lines);

// The settings of an INI text. Keys are compared without (ASCII) letter case;
// section names as written; a key missing from a section is looked up in
// [DEFAULT]. Immutable once parsed: safe to read from any thread.
class IniFile {
 public:
  // Throws IniError as parse_ini does, and also for two keys of a section
  // that differ only in letter case.
  static IniFile parse(std::string_view text);

  // The value of `key` in `section`, falling back to [DEFAULT].
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  bool has_section(std::string_view section) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // keys in lower case
  };
  const Section* find(std::string_view name) const;
  std::vector<Section> sections_;
};

}  // namespace vk
