// The one way a request reaches its endpoint, on both servers: the first
// route of the map that matches its path, the closing-slash rule, the method
// check, and every failure mapped to an answer in one place.
//
//   - No route matches: a GET of a path that lacks its closing slash, where
//     the path with it matches, is redirected there (301, query kept); any
//     other method to such a path fails (its body would be lost in a
//     redirect); anything else is the server's "not found".
//   - A route that does not take the method: 405 with Allow.
//   - The endpoint's HttpError and the system's own refusals: their
//     answers (errors.h); any other failure: the server's own answer for
//     unexpected failures (a 500 page, a 503 for a database gone).
//
// Pure routing: what a server does around an endpoint (its locks, its
// database connection, who may ask) is its own `run`.
// Thread rule: as safe as the hooks; the map is only read.
#pragma once

#include <exception>
#include <functional>

#include "rest/http.h"
#include "rest/route_table.h"

namespace vk::rest {

struct DispatchHooks {
  // Runs the endpoint of the route that matched, with its path parameters.
  std::function<Response(const Route&, RouteMatch&, const Request&)> run;
  // The answer for a path no route matches.
  std::function<Response(const Request&)> not_found;
  // The answer for a failure that has none of its own (errors.h).
  std::function<Response(const Request&, const std::exception&)> unexpected;
};

Response dispatch(const RouteTable& routes, const Request& request, const DispatchHooks& hooks);

}  // namespace vk::rest
