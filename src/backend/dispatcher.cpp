#include "backend/dispatcher.h"

#include <spdlog/spdlog.h>

#include <typeinfo>

#include "backend/body_limits.h"
#include "backend/diagnostic_page.h"
#include "backend/request_class.h"
#include "common/logging.h"
#include "common/sqlite.h"
#include "common/text.h"
#include "http/answer_writer.h"
#include "rest/dispatch.h"
#include "rest/errors.h"
#include "rest/request_context.h"

namespace vk::backend {
namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The port of a Host value ("127.0.0.1:9416" -> "9416", "[::1]" -> "").
std::string port_of(const std::string& host) {
  auto colon = host.rfind(':');
  if (colon == std::string::npos || host.find(']', colon) != std::string::npos) return {};
  return host.substr(colon + 1);
}

void log_reason(const rest::Request& req, int status, const std::string& extra = {}) {
  auto log = log::server_logger("server.request");
  std::string msg = std::string(http::reason_phrase(status)) + ": " + req.raw_path;
  if (!extra.empty()) msg += "\n" + extra;
  if (status >= 500) {
    SPDLOG_LOGGER_ERROR(log, "{}", msg);
  } else {
    SPDLOG_LOGGER_WARN(log, "{}", msg);
  }
}

}  // namespace

bool is_loopback_host(const std::string& host_header) {
  std::string host = text::ascii_lower(host_header);
  if (starts_with(host, "[")) {
    auto close = host.find(']');
    if (close == std::string::npos) return false;
    std::string rest = host.substr(close + 1);
    if (!rest.empty() &&
        (rest[0] != ':' || rest.find_first_not_of("0123456789", 1) != std::string::npos)) {
      return false;
    }
    return host.substr(0, close + 1) == "[::1]";
  }
  auto colon = host.find(':');
  std::string name = host.substr(0, colon);
  if (colon != std::string::npos &&
      host.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
    return false;
  }
  return name == "127.0.0.1" || name == "localhost";
}

std::string origin_of_url(const std::string& url) {
  const std::string u = text::ascii_lower(url);
  const std::size_t scheme = u.find("://");
  if (scheme == std::string::npos) return u;
  const std::size_t end = u.find_first_of("/?#", scheme + 3);
  return end == std::string::npos ? u : u.substr(0, end);
}

bool is_own_origin(const std::string& origin, const std::string& host_header) {
  const std::string o = text::ascii_lower(origin);
  if (!starts_with(o, "http://")) return false;
  const std::string authority = o.substr(7);
  // A serialised origin is scheme, host and port: nothing after them.
  if (authority.find_first_of("/?#@") != std::string::npos) return false;
  return is_loopback_host(authority) && is_loopback_host(host_header) &&
         port_of(authority) == port_of(text::ascii_lower(host_header));
}

Dispatcher::Dispatcher(rest::RouteTable routes, AppPaths paths, const Clock& clock)
    : routes_(std::move(routes)), paths_(std::move(paths)), clock_(clock) {}

std::optional<rest::Response> Dispatcher::admit(const rest::Request& head) const {
  auto refusal = refuse_before_body(head);
  if (refusal) log_reason(head, refusal->status);
  return refusal;
}

rest::Response Dispatcher::handle(const rest::Request& req) const {
  std::optional<rest::Response> r = refuse_before_body(req);
  // A body read whole before any limit applied (a test's, or a caller's
  // other than the server) is still bounded.
  if (!r) r = refuse_oversized_body(req.path, req.body.size());
  bool logged = false;
  if (!r) {
    r = rest::dispatch(
        routes_, req,
        {[this](const rest::Route& route, rest::RouteMatch& match, const rest::Request& request) {
           return run(route, match, request);
         },
         [this](const rest::Request& request) { return not_found_page(request, routes_); },
         [&logged](const rest::Request& request, const std::exception& e) {
           std::string failure = std::string(typeid(e).name()) + ": " + e.what();
           log_reason(request, 500, failure);
           logged = true;
           return server_error_page(request, failure);
         }});
  }
  if (r->status >= 400 && !logged) log_reason(req, r->status);
  return std::move(*r);
}

std::optional<rest::Response> Dispatcher::refuse_before_body(const rest::Request& req) const {
  // Only this machine's own names: a page elsewhere cannot reach us by
  // rebinding a name of its own to 127.0.0.1.
  const std::string host = req.header("Host").value_or("");
  if (!is_loopback_host(host)) return bad_request_page("Invalid HTTP_HOST header.");
  // A Host naming another port than the one connected to is no browser's.
  const std::string port = port_of(text::ascii_lower(host));
  if (!port.empty() && req.local_port != 0 && port != std::to_string(req.local_port)) {
    return bad_request_page("Invalid HTTP_HOST header.");
  }
  const bool api = starts_with(req.path, "/api/") || starts_with(req.path, "/system/") ||
                   req.path == "/api" || req.path == "/system";
  if (!api) return std::nullopt;
  const auto site = text::ascii_lower(req.header("Sec-Fetch-Site").value_or(""));
  const auto origin = req.header("Origin");
  bool refused =
      site == "cross-site" || site == "same-site" || (origin && !is_own_origin(*origin, host));
  // A request that changes data (some of them GETs: the reset of the
  // database, the clearing of the upload history, table copies) from a page
  // of another site, in a browser that tells neither its origin nor the
  // fetch's site: its Referer names that page.
  if (!refused && site != "same-origin") {
    const auto referer = req.header("Referer");
    auto match = routes_.match(req.path);
    if (referer && match && request_class(*match->route, req.method) != rest::DbAccess::kRead) {
      refused = !is_own_origin(origin_of_url(*referer), host);
    }
  }
  if (!refused) return std::nullopt;
  rest::PermissionDenied refusal("このサイトからの要求は受け付けません。");
  return rest::Response::json(403, refusal.body());
}

rest::Response Dispatcher::run(const rest::Route& route, rest::RouteMatch& match,
                               const rest::Request& req) const {
  const rest::DbAccess access = request_class(route, req.method);
  // Declared before the context, so that the request's connection is closed
  // before the request leaves the gate.
  RequestGate::Pass pass = gate_.enter(access);
  rest::RequestContext ctx(req, paths_, std::move(match.params), access, &gate_.writer());
  ctx.set_clock(clock_);
  auto endpoint = route.make();
  return endpoint->handle(ctx);
}

}  // namespace vk::backend
