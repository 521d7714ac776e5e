#include "delivery/ini_document.h"

#include <stdexcept>

namespace vk::awatch {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
  const char* ws = " \t\f\v\r";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::vector<std::string> render_entry(std::string_view key, std::string_view value) {
  std::vector<std::string> out;
  size_t start = 0;
  size_t nl = value.find('\n');
  std::string first(value.substr(0, nl));
  out.push_back(first.empty() ? std::string(key) + " =" : std::string(key) + " = " + first);
  while (nl != std::string_view::npos) {
    start = nl + 1;
    nl = value.find('\n', start);
    out.push_back("\t" +
                  std::string(value.substr(
                      start, nl == std::string_view::npos ? std::string_view::npos : nl - start)));
  }
  return out;
}

}  // namespace

IniDocument IniDocument::parse(std::string_view text) {
  IniDocument doc;
  if (text.substr(0, kBom.size()) == kBom) {
    doc.bom_ = true;
    text.remove_prefix(kBom.size());
  }
  bool first = true;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      if (first) doc.crlf_ = true;
    }
    first = false;
    doc.lines_.emplace_back(line);
  }
  doc.reparse();
  return doc;
}

void IniDocument::reparse() {
  sections_.clear();
  Entry* open_entry = nullptr;  // the entry an indented line continues
  for (size_t i = 0; i < lines_.size(); ++i) {
    const std::string& raw = lines_[i];
    const int lineno = static_cast<int>(i) + 1;
    std::string_view line = trim(raw);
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
      std::string name(trim(line.substr(1, line.size() - 2)));
      if (find(name)) throw IniError(lineno, "section [" + name + "] appears twice");
      sections_.push_back(Section{name, i, {}});
      open_entry = nullptr;
      continue;
    }
    if (sections_.empty()) throw IniError(lineno, "a key before the first section header");
    auto pos = line.find_first_of("=:");
    if (pos == std::string_view::npos) throw IniError(lineno, "not a key = value line");
    std::string key(trim(line.substr(0, pos)));
    if (key.empty()) throw IniError(lineno, "empty key");
    Section& section = sections_.back();
    for (const auto& e : section.entries) {
      if (e.key == key) {
        throw IniError(lineno, "key " + key + " appears twice in [" + section.name + "]");
      }
    }
    section.entries.push_back(Entry{key, std::string(trim(line.substr(pos + 1))), i, i});
    open_entry = &section.entries.back();
  }
}

std::string IniDocument::text() const {
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string out = bom_ ? std::string(kBom) : std::string();
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
}

const IniDocument::Section* IniDocument::find(std::string_view name) const {
  for (const auto& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::vector<std::string> IniDocument::sections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section)) {
    for (const auto& e : s->entries) out.push_back(e.key);
  }
  return out;
}

bool IniDocument::has_section(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
  if (const Section* s = find(section)) {
    for (const auto& e : s->entries) {
      if (e.key == key) return e.value;
    }
  }
  return std::nullopt;
}

void IniDocument::add_section(std::string_view section) {
  if (has_section(section)) return;
  if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
  lines_.push_back("[" + std::string(section) + "]");
  reparse();
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  const Section* s = find(section);
  if (!s) throw std::invalid_argument("no section [" + std::string(section) + "]");
  auto rendered = render_entry(key, value);
  for (const auto& e : s->entries) {
    if (e.key == key) {
      lines_.erase(lines_.begin() + e.first_line, lines_.begin() + e.last_line + 1);
      lines_.insert(lines_.begin() + e.first_line, rendered.begin(), rendered.end());
      reparse();
      return;
    }
  }
  size_t at = s->entries.empty() ? s->header_line + 1 : s->entries.back().last_line + 1;
  lines_.insert(lines_.begin() + at, rendered.begin(), rendered.end());
  reparse();
}

}  // namespace vk::awatch
