#include "rest/route_table.h"

#include <algorithm>
#include <string_view>

namespace vk::rest {

RouteTable& RouteTable::add(Route route) {
  routes_.push_back(std::move(route));
  return *this;
}

bool RouteTable::allows(const Route& route, const std::string& method) {
  const std::string& m = method == "HEAD" ? std::string("GET") : method;
  return std::find(route.methods.begin(), route.methods.end(), m) != route.methods.end();
}

namespace {

// Matches `path` against `pattern`, filling `params`.
bool match_one(std::string_view pattern, std::string_view path,
               std::map<std::string, std::string>& params) {
  size_t pi = 0, si = 0;
  while (pi < pattern.size()) {
    if (pattern[pi] == '<') {
      size_t close = pattern.find('>', pi);
      std::string_view token = pattern.substr(pi + 1, close - pi - 1);
      pi = close + 1;
      if (token.front() == '*') {
        if (si >= path.size()) return false;
        params[std::string(token.substr(1))] = std::string(path.substr(si));
        return pi == pattern.size();
      }
      bool id = token.rfind("id:", 0) == 0;
      std::string_view name = id ? token.substr(3) : token;
      size_t end = path.find('/', si);
      if (end == std::string_view::npos) end = path.size();
      std::string_view seg = path.substr(si, end - si);
      if (seg.empty() || (id && seg.find('.') != std::string_view::npos)) return false;
      params[std::string(name)] = std::string(seg);
      si = end;
    } else {
      if (si >= path.size() || path[si] != pattern[pi]) return false;
      ++pi;
      ++si;
    }
  }
  return si == path.size();
}

}  // namespace

std::optional<RouteMatch> RouteTable::match(const std::string& path) const {
  for (const auto& r : routes_) {
    std::map<std::string, std::string> params;
    if (match_one(r.pattern, path, params)) return RouteMatch{&r, std::move(params)};
  }
  return std::nullopt;
}

}  // namespace vk::rest
