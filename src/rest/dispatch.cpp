#include "rest/dispatch.h"

#include <stdexcept>
#include <string>

#include "rest/errors.h"

namespace vk::rest {
namespace {

bool writes(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

Response route(const RouteTable& routes, const Request& req, const DispatchHooks& hooks) {
  auto match = routes.match(req.path);
  if (!match) {
    if ((req.path.empty() || req.path.back() != '/') && routes.match(req.path + "/")) {
      if (writes(req.method)) {
        throw std::runtime_error(
            "You called this URL via " + req.method +
            ", but the URL doesn't end in a slash and the data cannot be kept across a "
            "redirect. Send the request to " +
            req.path + "/ (note the trailing slash).");
      }
      return Response::redirect(301, req.slashed_target());
    }
    return hooks.not_found(req);
  }
  const Route& found = *match->route;
  if (!RouteTable::allows(found, req.method)) {
    MethodNotAllowed refused(req.method);
    auto r = Response::json(405, refused.body());
    std::string allow;
    for (const auto& m : found.methods) allow += (allow.empty() ? "" : ", ") + m;
    r.headers.emplace_back("Allow", allow);
    return r;
  }
  return hooks.run(found, *match, req);
}

}  // namespace

Response dispatch(const RouteTable& routes, const Request& request, const DispatchHooks& hooks) {
  try {
    return route(routes, request, hooks);
  } catch (const std::exception& e) {
    if (auto answer = answer_for(e)) return std::move(*answer);
    return hooks.unexpected(request, e);
  }
}

}  // namespace vk::rest
