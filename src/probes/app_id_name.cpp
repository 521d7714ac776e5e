#include "probes/app_id_name.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace vk::probes {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? "" : v;
}

// The words of an Exec value; double quotes group, as the desktop entry rules
// say.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, in_word = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted) {
      if (c == '\\' && i + 1 < s.size()) {
        word += s[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) out.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) out.push_back(word);
  return out;
}

// The Exec value of the [Desktop Entry] group.
std::optional<std::string> exec_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  bool in_entry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) {
      in_entry = line == "[Desktop Entry]";
    } else if (in_entry && line.starts_with("Exec")) {
      std::string_view rest = std::string_view(line).substr(4);
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (!rest.starts_with('=')) continue;
      rest.remove_prefix(1);
      return std::string(text::trim(rest));
    }
  }
  return std::nullopt;
}

std::string program_of(const std::string& exec) {
  auto w = words(exec);
  std::size_t i = 0;
  if (i < w.size() && std::filesystem::path(w[i]).filename() == "env") {
    ++i;
    while (i < w.size() && (w[i].find('=') != std::string::npos || w[i].starts_with('-'))) {
      // env's -u and --unset name a variable in the next word.
      if (w[i] == "-u" || w[i] == "--unset") ++i;
      ++i;
    }
  }
  if (i >= w.size() || w[i].starts_with('%')) return "";
  return std::filesystem::path(w[i]).filename().string();
}

}  // namespace

std::vector<std::filesystem::path> desktop_entry_dirs() {
  std::vector<std::filesystem::path> dirs;
  if (std::string home_data = env("XDG_DATA_HOME"); !home_data.empty()) {
    dirs.emplace_back(home_data);
  } else if (std::string home = env("HOME"); !home.empty()) {
    dirs.push_back(std::filesystem::path(home) / ".local/share");
  }
  std::string data = env("XDG_DATA_DIRS");
  if (data.empty()) data = "/usr/local/share:/usr/share";
  std::string_view rest = data;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    if (auto part = rest.substr(0, colon); !part.empty()) dirs.emplace_back(part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

std::string app_name_for_app_id(const std::string& app_id,
                                const std::vector<std::filesystem::path>& data_dirs) {
  if (app_id.empty() || app_id.find('/') != std::string::npos) return app_id;
  std::string lower = app_id;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const std::string& id : {app_id, lower}) {
    for (const auto& dir : data_dirs) {
      auto exec = exec_of(dir / "applications" / (id + ".desktop"));
      if (!exec) continue;
      if (std::string name = program_of(*exec); !name.empty())
        return text::replace_invalid_utf8(name);
    }
  }
  return app_id;
}

}  // namespace vk::probes
