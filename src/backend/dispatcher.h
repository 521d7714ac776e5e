// The local server's frame around every endpoint: checks who may ask, then
// routes the request (rest/dispatch.h: the route, the trailing-slash rule,
// failures to answers) and runs its endpoint inside the gate of its request
// class. Logs the reason of every 4xx and 5xx answer.
//
// Thread rule: handle() may be called from several threads at once. Each
// endpoint runs inside the gate of its request class (request_class.h): reads
// side by side on snapshots, writes one at a time, wholesale rewrites alone;
// so every request sees the database as if requests ran one at a time.
#pragma once

#include <optional>

#include "backend/request_gate.h"
#include "common/clock.h"
#include "common/paths.h"
#include "rest/http.h"
#include "rest/route_table.h"

namespace vk::backend {

class Dispatcher {
 public:
  // `clock` is what the endpoints read the time from; it must outlive the
  // dispatcher.
  Dispatcher(rest::RouteTable routes, AppPaths paths, const Clock& clock = system_clock());
  // Whether a request may be taken at all, from its head alone (this
  // machine's host name, the server's own origin): the refusal, or nothing.
  // The server asks before it reads any body, so that no body of a refused
  // request is ever read. Touches no database; safe on any thread.
  std::optional<rest::Response> admit(const rest::Request& head) const;
  // A request whose body was read already (admit() is asked again).
  rest::Response handle(const rest::Request& request) const;

 private:
  std::optional<rest::Response> refuse_before_body(const rest::Request& request) const;
  // Runs a matched route's endpoint inside the gate of its request class.
  rest::Response run(const rest::Route& route, rest::RouteMatch& match,
                     const rest::Request& request) const;
  const rest::RouteTable routes_;
  const AppPaths paths_;
  const Clock& clock_;
  mutable RequestGate gate_;
};

// True for Host values naming this machine's loopback: 127.0.0.1, localhost
// or [::1], with any port.
bool is_loopback_host(const std::string& host);

// The origin part of an absolute URL (a Referer): scheme, host and port,
// without path, query or fragment; the text itself when it is no URL.
std::string origin_of_url(const std::string& url);

// True when `origin` (an Origin header) is this server's own: the scheme
// http, a loopback name, and the port the request was sent to (the port of
// `host_header`). A page of another local program (another port) is not.
bool is_own_origin(const std::string& origin, const std::string& host_header);

}  // namespace vk::backend
