// The collecting server's route map, under its base path: the log-in
// protocol, which needs no session, and a user's endpoints, each of which
// needs the cookie of a live session (else 403) and, for every method that
// changes something, the session's CSRF token (else 403); they then see
// only that user's rows.
//
// Thread rule: the map is built once; its endpoints run on any thread.
#pragma once

#include <optional>
#include <string>

#include "rest/http.h"
#include "rest/route_table.h"
#include "team/login_limiter.h"
#include "team/pg/pg.h"
#include "team/sessions.h"
#include "team/team_config.h"

namespace vk::team {

// What the endpoints share: references to objects that must outlive the map.
struct TeamServices {
  const TeamConfig& config;
  pg::Pool& pool;
  LoginLimiter& limiter;
};

rest::RouteTable team_routes(const TeamServices& services);

// The live session the request's cookie names, if any.
std::optional<LiveSession> session_of(const rest::Request& request, pg::Connection& c);

}  // namespace vk::team
