// The ordered route map: the first route whose pattern matches a path wins.
//
// Pattern segments: literal text; "<name>" one segment without "/";
// "<id:name>" one segment without "/" or "."; "<*name>" the rest of the path
// (at least one character). A pattern ending in "/" matches only paths ending
// in "/".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rest/endpoint.h"

namespace vk::rest {

enum class RouteKind { kApi, kPage };

struct Route {
  std::string pattern;
  std::vector<std::string> methods;  // GET also admits HEAD
  std::function<std::unique_ptr<Endpoint>()> make;
  RouteKind kind = RouteKind::kApi;
};

struct RouteMatch {
  const Route* route;
  std::map<std::string, std::string> params;
};

class RouteTable {
 public:
  RouteTable& add(Route route);
  // Convenience for an endpoint class with a default constructor.
  template <typename E>
  RouteTable& add(std::string pattern, std::vector<std::string> methods,
                  RouteKind kind = RouteKind::kApi) {
    return add(
        Route{std::move(pattern), std::move(methods), [] { return std::make_unique<E>(); }, kind});
  }

  std::optional<RouteMatch> match(const std::string& path) const;
  const std::vector<Route>& routes() const { return routes_; }

  static bool allows(const Route& route, const std::string& method);

 private:
  std::vector<Route> routes_;
};

}  // namespace vk::rest
