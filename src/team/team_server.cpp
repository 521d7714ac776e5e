#include "team/team_server.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <thread>

#include "http/server.h"
#include "rest/dispatch.h"
#include "rest/errors.h"
#include "rest/request_context.h"
#include "team/login_limiter.h"
#include "team/pg/pg.h"
#include "team/team_routes.h"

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

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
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
        routes(team_routes({config, pool, limiter})),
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
    return rest::dispatch(
        routes, req,
        {[](const rest::Route& route, rest::RouteMatch& match, const rest::Request& request) {
           AppPaths no_paths;  // the team server keeps no files
           rest::RequestContext ctx(request, no_paths, std::move(match.params),
                                    rest::DbAccess::kRead);
           return route.make()->handle(ctx);
         },
         [this](const rest::Request& request) { return not_found(request); },
         [](const rest::Request& request, const std::exception& e) {
           spdlog::error("{} {}: {}", request.method, request.path, e.what());
           if (auto* pg_error = dynamic_cast<const pg::PgError*>(&e)) {
             return database_failure(*pg_error);
           }
           return server_error();
         }});
  }

  // A path of no route: without a session, 403 under api/ and the log-in
  // page elsewhere, so that a stranger learns nothing of the paths there are.
  rest::Response not_found(const rest::Request& req) {
    const std::string rel = req.path.substr(config.base_path.size());
    auto lease = pool.lease();
    if (!session_of(req, *lease)) {
      if (starts_with(rel, "api/")) throw rest::PermissionDenied("認証情報が含まれていません。");
      return rest::Response::redirect(302,
                                      config.base_path + "account/login/?next=" + req.raw_path);
    }
    throw rest::NotFound();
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

  TeamConfig config;
  pg::Pool pool;
  LoginLimiter limiter;
  const rest::RouteTable routes;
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
