#include "common/ini.h"

#include <algorithm>

namespace vk {
namespace {

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

IniError::IniError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

IniFile IniFile::parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  IniFile ini;
  Section* current = nullptr;
  std::string* last_value = nullptr;
  int lineno = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineno;
    std::string_view line = trim(raw);
    if (line.empty()) {
      last_value = nullptr;
      continue;
    }
    if (line.front() == '#' || line.front() == ';') continue;
    bool indented = raw.front() == ' ' || raw.front() == '\t';
    if (indented && last_value) {
      *last_value += "\n";
      *last_value += line;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') throw IniError(lineno, "unterminated section header");
      std::string name(trim(line.substr(1, line.size() - 2)));
      if (ini.find(name)) throw IniError(lineno, "section [" + name + "] appears twice");
      ini.sections_.push_back(Section{name, {}});
      current = &ini.sections_.back();
      last_value = nullptr;
      continue;
    }
    if (!current) throw IniError(lineno, "a key before the first section header");
    auto pos = line.find_first_of("=:");
    if (pos == std::string_view::npos || pos == 0) throw IniError(lineno, "not a key = value line");
    std::string key = lower(trim(line.substr(0, pos)));
    if (key.empty()) throw IniError(lineno, "empty key");
    for (const auto& [k, v] : current->entries) {
      if (k == key) throw IniError(lineno, "key " + key + " appears twice");
    }
    current->entries.emplace_back(key, std::string(trim(line.substr(pos + 1))));
    last_value = &current->entries.back().second;
  }
  return ini;
}

const IniFile::Section* IniFile::find(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool IniFile::has_section(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  std::string k = lower(key);
  for (std::string_view name : {section, std::string_view("DEFAULT")}) {
    if (const Section* s = find(name)) {
      for (const auto& [ek, ev] : s->entries) {
        if (ek == k) return ev;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vk
