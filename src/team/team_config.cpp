#include "team/team_config.h"

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "common/ini.h"
#include "common/text.h"

namespace vk::team {
namespace {

constexpr const char* kSection = "server";

long long read_whole(const IniFile& ini, const std::string& origin, const char* key,
                     long long fallback, long long lo, long long hi) {
  auto text = ini.get(kSection, key);
  if (!text || text->empty()) return fallback;
  std::optional<long long> value;
  try {
    value = text::decimal_integer(*text);
  } catch (const std::runtime_error&) {
  }
  if (!value || *value < lo || *value > hi) {
    throw ConfigError(origin + ": " + key + " must be a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi) + ", not '" + *text + "'");
  }
  return *value;
}

bool read_flag(const IniFile& ini, const std::string& origin, const char* key, bool fallback) {
  auto v = ini.get(kSection, key);
  if (!v || v->empty()) return fallback;
  const std::string s = text::ascii_lower(*v);
  if (s == "true" || s == "yes" || s == "1") return true;
  if (s == "false" || s == "no" || s == "0") return false;
  throw ConfigError(origin + ": " + key + " must be true or false, not '" + *v + "'");
}

}  // namespace

TeamConfig parse_team_config(const std::string& text, const std::string& origin) {
  std::optional<IniFile> parsed;
  try {
    parsed = IniFile::parse(text);
  } catch (const IniError& e) {
    throw ConfigError(origin + ":" + std::to_string(e.line()) + ": " + e.what());
  }
  const IniFile& ini = *parsed;
  if (!ini.has_section(kSection)) throw ConfigError(origin + ": no [server] section");
  TeamConfig c;
  if (auto v = ini.get(kSection, "listen_address"); v && !v->empty()) c.listen_address = *v;
  c.port = static_cast<int>(read_whole(ini, origin, "port", c.port, 1, 65535));
  if (auto v = ini.get(kSection, "base_path"); v && !v->empty()) {
    if (v->front() != '/' || v->back() != '/') {
      throw ConfigError(origin + ": base_path must begin and end with '/', not '" + *v + "'");
    }
    c.base_path = *v;
  }
  c.database = ini.get(kSection, "database").value_or("");
  if (c.database.empty()) {
    throw ConfigError(origin + ": 'database' (a PostgreSQL connection string) is missing");
  }
  c.session_lifetime =
      std::chrono::hours(read_whole(ini, origin, "session_lifetime_hours", 336, 1, 24 * 366));
  c.secure_cookies = read_flag(ini, origin, "secure_cookies", c.secure_cookies);
  c.behind_proxy = read_flag(ini, origin, "behind_proxy", c.behind_proxy);
  c.threads = static_cast<int>(read_whole(ini, origin, "threads", c.threads, 1, 512));
  if (auto v = ini.get(kSection, "privacy_rules"); v && !v->empty()) c.privacy_rules = *v;
  return c;
}

TeamConfig load_team_config(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConfigError("cannot read the configuration file " + path.string());
  std::stringstream text;
  text << in.rdbuf();
  return parse_team_config(text.str(), path.string());
}

std::string without_password(const std::string& conninfo) {
  // Both forms of a connection string: key=value pairs and a URI.
  static const std::regex keyword(R"((password\s*=\s*)('([^'\\]|\\.)*'|\S+))", std::regex::icase);
  static const std::regex uri(R"((postgres(ql)?://[^:/@]*:)[^@]*@)", std::regex::icase);
  std::string out = std::regex_replace(conninfo, keyword, "$1***");
  return std::regex_replace(out, uri, "$1***@");
}

}  // namespace vk::team
