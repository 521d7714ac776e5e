// Log-in sessions of the collecting server.
//
// A session is a random token held by the client in the cookie "sessionid"
// and, on the server, only as its SHA-256 (a copy of the table gives nobody a
// live session), with its user, the CSRF token the client must send with
// every post, and the time it expires. Expired sessions are deleted when
// sessions start.
//
// Thread rule: none of its own; each caller brings its connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "team/pg/pg.h"

namespace vk::team {

struct NewSession {
  std::string token;  // for the cookie; never stored
  std::string csrf_token;
};

struct LiveSession {
  std::int64_t user_id = 0;
  std::string csrf_token;
};

NewSession start_session(pg::Connection& c, std::int64_t user_id, std::chrono::seconds lifetime);
// The session of `token`, when it exists and has not expired.
std::optional<LiveSession> find_session(pg::Connection& c, const std::string& token);
void end_session(pg::Connection& c, const std::string& token);

}  // namespace vk::team
