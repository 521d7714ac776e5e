#include "team/sessions.h"

#include "team/accounts.h"

namespace vk::team {

NewSession start_session(pg::Connection& c, std::int64_t user_id, std::chrono::seconds lifetime) {
  NewSession s{random_token(), random_token()};
  c.exec("DELETE FROM vk_session WHERE expires <= now()");
  c.exec(
      "INSERT INTO vk_session (token_hash, user_id, csrf_token, expires) "
      "VALUES ($1, $2, $3, now() + make_interval(secs => $4))",
      {sha256_hex(s.token), std::to_string(user_id), s.csrf_token,
       std::to_string(lifetime.count())});
  return s;
}

std::optional<LiveSession> find_session(pg::Connection& c, const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto r =
      c.exec("SELECT user_id, csrf_token FROM vk_session WHERE token_hash = $1 AND expires > now()",
             {sha256_hex(token)});
  if (r.rows() == 0) return std::nullopt;
  return LiveSession{r.int64(0, 0), std::string(r.text(0, 1))};
}

void end_session(pg::Connection& c, const std::string& token) {
  if (token.empty()) return;
  c.exec("DELETE FROM vk_session WHERE token_hash = $1", {sha256_hex(token)});
}

}  // namespace vk::team
