#include "team/account_views.h"

#include "rest/errors.h"
#include "team/accounts.h"
#include "team/sessions.h"

namespace vk::team {
namespace {

constexpr const char* kCsrfFailed = "CSRF検証に失敗しました。";
constexpr const char* kWrongCredentials = "ユーザー名またはパスワードが違います。";
constexpr const char* kTooManyAttempts =
    "ログインの失敗が続いたため、しばらくログインできません。時間をおいてやり直してください。";

std::string cookie_of(const rest::RequestContext& ctx, const char* name) {
  return cookie_value(ctx.request().header("Cookie").value_or(""), name).value_or("");
}

std::string csrf_header(const rest::RequestContext& ctx) {
  return ctx.request().header(kCsrfHeader).value_or("");
}

// A hash to check a password against when the name is unknown, so that an
// unknown name takes as long as a wrong password.
const std::string& decoy_hash() {
  static const std::string hash = hash_password(random_token(16));
  return hash;
}

std::string text_member(const Json& body, const char* name) {
  if (!body.is_object()) return "";
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

rest::Response csrf_view(rest::RequestContext& ctx, const AccountContext& account) {
  if (ctx.request().method != "GET") throw rest::MethodNotAllowed(ctx.request().method);
  const std::string token = random_token();
  auto r = rest::Response::json(200, rest::detail("CSRF cookie set"));
  r.headers.emplace_back("Set-Cookie", set_cookie(kCsrfCookie, token, account.cookies(), false,
                                                  std::chrono::hours(24 * 365)));
  r.headers.emplace_back(kCsrfHeader, token);
  return r;
}

rest::Response login_view(rest::RequestContext& ctx, pg::Connection& c,
                          const AccountContext& account) {
  if (ctx.request().method != "POST") throw rest::MethodNotAllowed(ctx.request().method);
  const std::string cookie = cookie_of(ctx, kCsrfCookie);
  if (cookie.empty() || cookie != csrf_header(ctx)) throw rest::PermissionDenied(kCsrfFailed);
  const Json& body = ctx.data();
  const std::string name = text_member(body, "username");
  const std::string password = text_member(body, "password");
  if (name.empty() || password.empty())
    throw rest::HttpError(400, rest::detail(kWrongCredentials), "log-in without credentials");

  const auto now = LoginLimiter::Clock::now();
  if (auto wait = account.limiter.refused(name, account.client_address, now)) {
    auto r = rest::Response::json(429, rest::detail(kTooManyAttempts));
    r.headers.emplace_back("Retry-After", std::to_string(wait->count()));
    return r;
  }
  auto user = find_user(c, name);
  const bool right = verify_password(user ? user->password_hash : decoy_hash(), password) && user;
  if (!right) {
    account.limiter.failed(name, account.client_address, now);
    throw rest::HttpError(400, rest::detail(kWrongCredentials), "wrong credentials");
  }
  account.limiter.succeeded(name, account.client_address);
  NewSession s = start_session(c, user->id, account.config.session_lifetime);
  Json answer = Json::object();
  answer["detail"] = "ログインしました。";
  answer["username"] = name;
  auto r = rest::Response::json(200, answer);
  r.headers.emplace_back("Set-Cookie", set_cookie(kSessionCookie, s.token, account.cookies(), true,
                                                  account.config.session_lifetime));
  r.headers.emplace_back("Set-Cookie", set_cookie(kCsrfCookie, s.csrf_token, account.cookies(),
                                                  false, account.config.session_lifetime));
  return r;
}

rest::Response logout_view(rest::RequestContext& ctx, pg::Connection& c,
                           const AccountContext& account) {
  if (ctx.request().method != "POST") throw rest::MethodNotAllowed(ctx.request().method);
  const std::string token = cookie_of(ctx, kSessionCookie);
  if (auto session = find_session(c, token)) {
    if (session->csrf_token != csrf_header(ctx)) throw rest::PermissionDenied(kCsrfFailed);
    end_session(c, token);
  }
  auto r = rest::Response::json(200, rest::detail("ログアウトしました。"));
  r.headers.emplace_back("Set-Cookie", set_cookie(kSessionCookie, "", account.cookies(), true,
                                                  std::chrono::seconds(0)));
  return r;
}

}  // namespace vk::team
