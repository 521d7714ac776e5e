#include "team/cookies.h"

namespace vk::team {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto semi = header.find(';');
    std::string_view pair = trim(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(pair.substr(0, eq)) == name) {
      std::string_view v = trim(pair.substr(eq + 1));
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return std::string(v);
    }
  }
  return std::nullopt;
}

std::string set_cookie(const std::string& name, const std::string& value, const CookieRules& rules,
                       bool http_only, std::optional<std::chrono::seconds> max_age) {
  std::string out = name + "=" + value + "; Path=" + rules.path + "; SameSite=Lax";
  if (max_age) out += "; Max-Age=" + std::to_string(max_age->count());
  if (rules.secure) out += "; Secure";
  if (http_only) out += "; HttpOnly";
  return out;
}

}  // namespace vk::team
