// An INI file kept line by line, so that a program can add to it and write it
// back with every existing line, comment and blank line as it was.
//
// Read by the grammar of common/ini.h. Section and key names are
// case-sensitive, and every section, [DEFAULT] included, holds only its own
// keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"

namespace vk::delivery {

class IniDocument {
 public:
  // Throws vk::IniError as vk::parse_ini does.
  static IniDocument parse(std::string_view text);

  // The document's text: the lines read, in order, with the added ones. Ends
  // with a line end; lines end as the file's first line did (LF or CR LF).
  std::string text() const;

  std::vector<std::string> sections() const;
  // The keys of `section` in file order; empty when there is no such section.
  std::vector<std::string> keys(std::string_view section) const;
  bool has_section(std::string_view section) const;
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Appends "[section]" at the end of the document, after a blank line.
  // Nothing when the section exists.
  void add_section(std::string_view section);
  // Replaces the value of `key` in `section` (its line is rewritten), or adds
  // "key = value" after the last entry of the section ("key =" for an empty
  // value; the lines of a value after its first are indented with a tab). The
  // section must exist (std::invalid_argument otherwise).
  void set(std::string_view section, std::string_view key, std::string_view value);

 private:
  const IniSection* find(std::string_view name) const;
  void reparse();

  std::vector<std::string> lines_;    // without their line ends
  std::vector<IniSection> sections_;  // parsed from lines_
  bool crlf_ = false;
  bool bom_ = false;
};

}  // namespace vk::delivery
