#include "team/team_server.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <thread>

#include "http/server.h"
#include "rest/errors.h"
#include "rest/request_context.h"
#include "team/account_views.h"
#include "team/analysis_views.h"
#include "team/client_address.h"
#include "team/cookies.h"
#include "team/login_limiter.h"
#include "team/pg/pg.h"
#include "team/record_views.h"
#include "team/sessions.h"
#include "team/user_rows.h"

namespace vk::team {
namespace {

constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
// Connections one client address may hold open at once (not behind the
// proxy, where every client has the proxy's address).
constexpr std::size_t kConnectionsPerAddress = 256;

http::ServerOptions team_options(const TeamConfig& c) {
  http::ServerOptions o;
  o.address = c.listen_address;
  o.workers = static_cast<std::size_t>(std::max(1, c.threads));
  o.max_connections_per_address = c.behind_proxy ? 0 : kConnectionsPerAddress;
  o.default_headers = {{"X-Frame-Options", "DENY"},
                       {"X-Content-Type-Options", "nosniff"},
                       {"Referrer-Policy", "same-origin"},
                       {"Cross-Origin-Opener-Policy", "same-origin"},
                       {"Cache-Control", "no-store"}};
  return o;
}

bool unsafe(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The id segment of api/Activity/<id>/, when `rel` is that path.
std::optional<std::string> activity_id(const std::string& rel) {
  static const std::string prefix = "api/Activity/";
  if (!starts_with(rel, prefix) || rel.back() != '/') return std::nullopt;
  std::string id = rel.substr(prefix.size(), rel.size() - prefix.size() - 1);
  if (id.empty() || id.find('/') != std::string::npos || id.find('.') != std::string::npos) {
    return std::nullopt;
  }
  return id;
}

// The record paths and settings of a user, or nothing when `rel` names none.
std::optional<rest::Response> user_endpoint(const std::string& rel, rest::RequestContext& ctx,
                                            UserRows& rows) {
  const std::string& method = ctx.request().method;
  if (rel == "api/Activity/") {
    if (method == "GET") return list_activities(ctx, rows);
    if (method == "POST") return create_activity(ctx, rows);
    throw rest::MethodNotAllowed(method);
  }
  if (rel == "api/Activity/bulk/" || rel == "api/AudioActivity/CreateActivity/" ||
      rel == "api/AudioActivity/CreateActivity/bulk/") {
    if (method != "POST") throw rest::MethodNotAllowed(method);
    if (rel == "api/Activity/bulk/") return bulk_create_activities(ctx, rows);
    return create_audio_activities(ctx, rows);
  }
  if (starts_with(rel, "api/Activity/DaemonSettings/") && rel.back() == '/' &&
      rel.size() > std::string("api/Activity/DaemonSettings//").size() - 1) {
    return daemon_settings(ctx, rows);
  }
  if (auto r = analysis(rel, ctx, rows)) return r;
  if (auto id = activity_id(rel)) return activity_by_id(ctx, rows, *id);
  return std::nullopt;
}

// Whether `rel` names a path of user_endpoint (for the missing final slash).
bool user_endpoint_exists(const std::string& rel) {
  static const char* const fixed[] = {
      "api/Activity/",
      "api/Activity/bulk/",
      "api/AudioActivity/CreateActivity/",
      "api/AudioActivity/CreateActivity/bulk/",
      "api/Activity/time_period/",
      "api/Activity/paginated_event/",
      "api/Activity/total_event_time_by_hour/",
      "api/Activity/total_event_time_for_periodical/",
      "api/Activity/merged_event/",
  };
  for (const char* f : fixed) {
    if (rel == f) return true;
  }
  return starts_with(rel, "api/Activity/DaemonSettings/") || activity_id(rel).has_value();
}

rest::Response server_error() {
  rest::Response r;
  r.status = 500;
  r.content_type = "text/plain; charset=utf-8";
  r.body = "Server Error (500)\n";
  return r;
}

// PostgreSQL down or going down (no connection, SQLSTATE classes 08 and 57):
// 503, after which the watchers keep their records and try again later.
// Any other refusal is a failure of the request.
rest::Response database_failure(const pg::PgError& e) {
  const std::string& state = e.sqlstate();
  if (state.empty() || state.rfind("08", 0) == 0 || state.rfind("57", 0) == 0) {
    return rest::Response::json(503, rest::detail("データベースに接続できません。"));
  }
  return server_error();
}

}  // namespace

struct TeamServer::Impl final : http::Service {
  explicit Impl(TeamConfig c)
      : config(std::move(c)),
        pool(config.database, config.threads),
        http(team_options(config), *this) {}

  Admission admit(const rest::Request& head) override {
    Admission a;
    if (!starts_with(head.path, config.base_path)) {
      rest::NotFound missing;
      a.refusal = rest::answer_for(missing);
    }
    a.body.limit = kMaxBody;
    a.body.memory_limit = kMaxBody;
    return a;
  }

  rest::Response serve(rest::Request& req) override {
    try {
      return serve_user(req);
    } catch (const pg::PgError& e) {
      spdlog::error("{} {}: {}", req.method, req.path, e.what());
      return database_failure(e);
    } catch (const std::exception& e) {
      if (auto a = rest::answer_for(e)) return std::move(*a);
      spdlog::error("{} {}: {}", req.method, req.path, e.what());
      return server_error();
    }
  }

  void answered(const http::Exchange& e) override {
    const int status = e.answer.status;
    const std::string& path = e.request.raw_path;
    const std::string why = e.failure.empty() ? "" : " (" + e.failure + ")";
    if (status >= 500) {
      spdlog::error("\"{} {}\" {}{}", e.request.method, path, status, why);
    } else if (status >= 400) {
      spdlog::warn("\"{} {}\" {}{}", e.request.method, path, status, why);
    } else {
      spdlog::info("\"{} {}\" {}{}", e.request.method, path, status, why);
    }
  }

  rest::Response serve_user(const rest::Request& req) {
    if (!starts_with(req.path, config.base_path)) throw rest::NotFound();
    const std::string rel = req.path.substr(config.base_path.size());
    AppPaths no_paths;  // the team server keeps no files; nothing here reads them
    rest::RequestContext ctx(req, no_paths, {}, rest::DbAccess::kRead);
    AccountContext account{config, limiter, client_address(req, config.behind_proxy)};
    if (rel == "account/csrf/") return csrf_view(ctx, account);

    auto lease = pool.lease();
    pg::Connection& c = *lease;
    if (rel == "account/api-login/") return login_view(ctx, c, account);
    if (rel == "account/api-logout/" || rel == "api/logout/") return logout_view(ctx, c, account);

    const std::string token =
        cookie_value(req.header("Cookie").value_or(""), kSessionCookie).value_or("");
    auto session = find_session(c, token);
    if (!session) {
      if (starts_with(rel, "api/")) {
        throw rest::PermissionDenied("認証情報が含まれていません。");
      }
      return rest::Response::redirect(302,
                                      config.base_path + "account/login/?next=" + req.raw_path);
    }
    if (unsafe(req.method) && req.header(kCsrfHeader).value_or("") != session->csrf_token) {
      throw rest::PermissionDenied("CSRF検証に失敗しました。");
    }
    UserRows rows(c, session->user_id);
    if (auto r = user_endpoint(rel, ctx, rows)) return std::move(*r);
    if (req.method == "GET" && !rel.empty() && rel.back() != '/' &&
        user_endpoint_exists(rel + "/")) {
      return rest::Response::redirect(301, req.slashed_target());
    }
    throw rest::NotFound();
  }

  TeamConfig config;
  pg::Pool pool;
  LoginLimiter limiter;
  http::Server http;
  std::thread thread;
};

TeamServer::TeamServer(TeamConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

TeamServer::~TeamServer() { stop(); }

void TeamServer::start() {
  std::string error;
  const auto& c = impl_->config;
  if (!impl_->http.bind(c.port, &error)) {
    throw std::runtime_error("cannot listen on " + c.listen_address + " port " +
                             std::to_string(c.port) + " (taken, or not an address of this host)");
  }
  impl_->thread = std::thread([this] { impl_->http.run(); });
}

int TeamServer::port() const { return impl_->http.port(); }

void TeamServer::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->http.stop();
  impl_->thread.join();
}

}  // namespace vk::team
