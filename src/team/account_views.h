// The log-in protocol of the collecting server, under its base path:
//
//   GET  account/csrf/        a fresh CSRF token, as the cookie csrftoken and
//                             the header X-CSRFToken
//   POST account/api-login/   {"username", "password"} with X-CSRFToken equal
//                             to the csrftoken cookie: right credentials start
//                             a session (cookie sessionid, HttpOnly) with a
//                             new csrftoken cookie, the token every later post
//                             must send as X-CSRFToken (200); wrong ones 400;
//                             a missing or wrong token 403; too many failed
//                             attempts for the name or from the address 429
//   POST account/api-logout/  and api/logout/: ends the caller's session
//                             (its X-CSRFToken must match)
#pragma once

#include <string>

#include "rest/http.h"
#include "rest/request_context.h"
#include "team/cookies.h"
#include "team/login_limiter.h"
#include "team/pg/pg.h"
#include "team/team_config.h"

namespace vk::team {

struct AccountContext {
  const TeamConfig& config;
  LoginLimiter& limiter;
  std::string client_address;
  CookieRules cookies() const { return {config.base_path, config.secure_cookies}; }
};

rest::Response csrf_view(rest::RequestContext& ctx, const AccountContext& account);
rest::Response login_view(rest::RequestContext& ctx, pg::Connection& c,
                          const AccountContext& account);
rest::Response logout_view(rest::RequestContext& ctx, pg::Connection& c,
                           const AccountContext& account);

}  // namespace vk::team
