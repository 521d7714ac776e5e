#include "common/ini.h"

#include "common/text.h"

namespace vk {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string duplicate_key(const std::string& key, const std::string& section) {
  return "key " + key + " appears twice in [" + section + "]";
}

}  // namespace

IniError::IniError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

IniLines split_ini_lines(std::string_view text) {
  IniLines out;
  if (text.substr(0, kBom.size()) == kBom) {
    out.bom = true;
    text.remove_prefix(kBom.size());
  }
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      if (out.lines.empty()) out.crlf = true;
    }
    out.lines.emplace_back(line);
  }
  return out;
}

std::vector<IniSection> parse_ini(const std::vector<std::string>& lines) {
  std::vector<IniSection> sections;
  auto find = [&](std::string_view name) {
    for (const auto& s : sections) {
      if (s.name == name) return true;
    }
    return false;
  };
  IniEntry* open_entry = nullptr;  // the entry an indented line continues
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    const int lineno = static_cast<int>(i) + 1;
    const std::string_view line = text::trim_ascii(raw);
    if (line.empty()) {
      open_entry = nullptr;
      continue;
    }
    if (line.front() == '#' || line.front() == ';') continue;
    const bool indented = raw.front() == ' ' || raw.front() == '\t';
    if (indented && open_entry) {
      open_entry->value += "\n";
      open_entry->value += line;
      open_entry->last_line = i;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') throw IniError(lineno, "unterminated section header");
      std::string name(text::trim_ascii(line.substr(1, line.size() - 2)));
      if (find(name)) throw IniError(lineno, "section [" + name + "] appears twice");
      sections.push_back(IniSection{std::move(name), i, {}});
      open_entry = nullptr;
      continue;
    }
    if (sections.empty()) throw IniError(lineno, "a key before the first section header");
    const auto pos = line.find_first_of("=:");
    if (pos == std::string_view::npos) throw IniError(lineno, "not a key = value line");
    std::string key(text::trim_ascii(line.substr(0, pos)));
    if (key.empty()) throw IniError(lineno, "empty key");
    IniSection& section = sections.back();
    for (const auto& e : section.entries) {
      if (e.key == key) throw IniError(lineno, duplicate_key(key, section.name));
    }
    section.entries.push_back(
        IniEntry{std::move(key), std::string(text::trim_ascii(line.substr(pos + 1))), i, i});
    open_entry = &section.entries.back();
  }
  return sections;
}

IniFile IniFile::parse(std::string_view text) {
  IniFile ini;
  for (auto& parsed : parse_ini(split_ini_lines(text).lines)) {
    Section& section = ini.sections_.emplace_back(Section{std::move(parsed.name), {}});
    for (auto& e : parsed.entries) {
      std::string key = text::ascii_lower(e.key);
      for (const auto& [k, v] : section.entries) {
        if (k == key) {
          throw IniError(static_cast<int>(e.first_line) + 1, duplicate_key(key, section.name));
        }
      }
      section.entries.emplace_back(std::move(key), std::move(e.value));
    }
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
  const std::string k = text::ascii_lower(key);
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
