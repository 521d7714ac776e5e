// An INI reader with the usual desktop rules: "[section]" headers, "key = value"
// or "key: value", keys compared without letter case, "#" and ";" comment lines,
// indented lines continuing the value above, and the values of [DEFAULT]
// visible in every section.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

class IniError : public std::runtime_error {
 public:
  IniError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

class IniFile {
 public:
  // Throws IniError for a line outside any section, a line that is neither a
  // header, a comment nor a key, and a repeated section or key.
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
