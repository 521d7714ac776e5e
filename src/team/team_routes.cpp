#include "team/team_routes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "rest/endpoint.h"
#include "rest/errors.h"
#include "team/account_views.h"
#include "team/analysis_views.h"
#include "team/client_address.h"
#include "team/cookies.h"
#include "team/pg_activity_writer.h"
#include "team/record_views.h"
#include "team/user_rows.h"

namespace vk::team {
namespace {

using Handler = std::function<rest::Response(rest::RequestContext&)>;
using UserHandler = std::function<rest::Response(rest::RequestContext&, UserRows&)>;
using WriterHandler =
    std::function<rest::Response(rest::RequestContext&, UserRows&, activities::ActivityWriter&)>;

bool unsafe(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

class FunctionEndpoint final : public rest::Endpoint {
 public:
  explicit FunctionEndpoint(const Handler& handler) : handler_(handler) {}
  rest::Response handle(rest::RequestContext& ctx) override { return handler_(ctx); }

 private:
  const Handler& handler_;
};

// A route whose endpoint calls `handler`, kept alive by the route itself.
rest::Route route(std::string pattern, std::vector<std::string> methods, Handler handler) {
  auto kept = std::make_shared<Handler>(std::move(handler));
  return rest::Route{std::move(pattern), std::move(methods),
                     [kept] { return std::make_unique<FunctionEndpoint>(*kept); }};
}

AccountContext account_of(const TeamServices& s, const rest::RequestContext& ctx) {
  return AccountContext{s.config, s.limiter, client_address(ctx.request(), s.config.behind_proxy)};
}

// `handler` for the user of the request's session, who must have sent the
// session's token with anything that changes data.
Handler for_user(TeamServices s, UserHandler handler) {
  return [s, handler = std::move(handler)](rest::RequestContext& ctx) {
    auto lease = s.pool.lease();
    pg::Connection& c = *lease;
    auto session = session_of(ctx.request(), c);
    if (!session) throw rest::PermissionDenied("認証情報が含まれていません。");
    if (unsafe(ctx.request().method) &&
        ctx.request().header(kCsrfHeader).value_or("") != session->csrf_token) {
      throw rest::PermissionDenied("CSRF検証に失敗しました。");
    }
    UserRows rows(c, session->user_id);
    return handler(ctx, rows);
  };
}

// for_user(), with the user's activity writer under the server's privacy
// rules as they stand.
Handler for_writer(TeamServices s, WriterHandler handler) {
  const std::filesystem::path rules = s.config.privacy_rules;
  return for_user(
      s, [rules, handler = std::move(handler)](rest::RequestContext& ctx, UserRows& rows) {
        PgActivityWriter writer(rows.connection(), rows.user_id(), team_privacy_rules(rules));
        return handler(ctx, rows, writer);
      });
}

}  // namespace

std::optional<LiveSession> session_of(const rest::Request& request, pg::Connection& c) {
  const std::string token =
      cookie_value(request.header("Cookie").value_or(""), kSessionCookie).value_or("");
  return find_session(c, token);
}

rest::RouteTable team_routes(const TeamServices& services) {
  // Every endpoint keeps its own copy of the references.
  const TeamServices s = services;
  const std::string& base = s.config.base_path;
  rest::RouteTable r;
  r.add(route(base + "account/csrf/", {"GET"},
              [s](rest::RequestContext& ctx) { return csrf_view(ctx, account_of(s, ctx)); }));
  r.add(route(base + "account/api-login/", {"POST"}, [s](rest::RequestContext& ctx) {
    auto lease = s.pool.lease();
    return login_view(ctx, *lease, account_of(s, ctx));
  }));
  for (const char* logout : {"account/api-logout/", "api/logout/"}) {
    r.add(route(base + logout, {"POST"}, [s](rest::RequestContext& ctx) {
      auto lease = s.pool.lease();
      return logout_view(ctx, *lease, account_of(s, ctx));
    }));
  }
  r.add(route(base + "api/Activity/", {"GET", "POST"},
              for_writer(s, [](rest::RequestContext& ctx, UserRows& rows,
                               activities::ActivityWriter& writer) {
                return ctx.request().method == "POST" ? create_activity(ctx, rows, writer)
                                                      : list_activities(ctx, rows);
              })));
  r.add(route(base + "api/Activity/bulk/", {"POST"}, for_writer(s, bulk_create_activities)));
  for (const char* audio :
       {"api/AudioActivity/CreateActivity/", "api/AudioActivity/CreateActivity/bulk/"}) {
    r.add(route(base + audio, {"POST"}, for_writer(s, create_audio_activities)));
  }
  r.add(route(base + "api/Activity/DaemonSettings/<pk>/", {"GET", "PUT", "PATCH"},
              for_user(s, daemon_settings)));
  for (const auto& [path, analysis] : analysis_routes()) {
    r.add(route(base + path, {"GET"}, for_user(s, analysis)));
  }
  r.add(route(base + "api/Activity/<id:pk>/", {"GET", "PUT", "PATCH", "DELETE"},
              for_writer(s, [](rest::RequestContext& ctx, UserRows& rows,
                               activities::ActivityWriter& writer) {
                return activity_by_id(ctx, rows, writer, ctx.path_param("pk"));
              })));
  return r;
}

}  // namespace vk::team
