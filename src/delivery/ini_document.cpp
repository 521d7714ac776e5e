#include "delivery/ini_document.h"

#include <stdexcept>

#include "common/text.h"

namespace vk::delivery {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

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
  IniLines split = split_ini_lines(text);
  IniDocument doc;
  doc.lines_ = std::move(split.lines);
  doc.bom_ = split.bom;
  doc.crlf_ = split.crlf;
  doc.reparse();
  return doc;
}

void IniDocument::reparse() { sections_ = parse_ini(lines_); }

std::string IniDocument::text() const {
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string out = bom_ ? std::string(kBom) : std::string();
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
}

const IniSection* IniDocument::find(std::string_view name) const {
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
  if (const IniSection* s = find(section)) {
    for (const auto& e : s->entries) out.push_back(e.key);
  }
  return out;
}

bool IniDocument::has_section(std::string_view section) const { return find(section) != nullptr; }

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
  if (const IniSection* s = find(section)) {
    for (const auto& e : s->entries) {
      if (e.key == key) return e.value;
    }
  }
  return std::nullopt;
}

void IniDocument::add_section(std::string_view section) {
  if (has_section(section)) return;
  if (!lines_.empty() && !text::trim_ascii(lines_.back()).empty()) lines_.emplace_back();
  lines_.push_back("[" + std::string(section) + "]");
  reparse();
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  const IniSection* s = find(section);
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

}  // namespace vk::delivery
