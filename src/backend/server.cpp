#include "backend/server.h"

#include <spdlog/spdlog.h>

#include <iostream>
#include <utility>

#include "activities/modules/predictor_provider.h"
#include "ai/manager_predictor_provider.h"
#include "backend/body_limits.h"
#include "backend/dispatcher.h"
#include "backend/pages.h"
#include "backend/urls.h"
#include "common/logging.h"
#include "common/spool_file.h"
#include "http/server.h"

namespace vk::backend {
namespace {

std::string target_of(const rest::Request& req) {
  return req.query_string.empty() ? req.raw_path : req.raw_path + "?" + req.query_string;
}

// One line per request: the request line, the status and the answer's size;
// WARNING for 4xx, ERROR for 5xx.
void log_request(const http::Exchange& e) {
  auto log = log::server_logger("server.http");
  const std::string target = target_of(e.request);
  const int status = e.answer.status;
  const auto size = e.answer.body_bytes;
  if (status >= 500) {
    SPDLOG_LOGGER_ERROR(log, "\"{} {} {}\" {} {}", e.request.method, target, e.version, status,
                        size);
  } else if (status >= 400) {
    SPDLOG_LOGGER_WARN(log, "\"{} {} {}\" {} {}", e.request.method, target, e.version, status,
                       size);
  } else {
    SPDLOG_LOGGER_INFO(log, "\"{} {} {}\" {} {}", e.request.method, target, e.version, status,
                       size);
  }
  if (!e.answer.stream_failure.empty()) {
    SPDLOG_LOGGER_ERROR(log::server_logger("server.request"),
                        "Internal Server Error after {} bytes of the answer: {}\n{}",
                        e.answer.body_bytes, target, e.answer.stream_failure);
  }
}

// The listening socket's queue of connections not yet accepted: 16 clients
// connecting at once (a dashboard page loading its views while the watchers
// post) would overflow a short one, and an overflowing connection waits a
// second or more for the kernel to retry its handshake.
constexpr int kListenBacklog = 128;

http::ServerOptions local_options() {
  http::ServerOptions o;
  o.address = "127.0.0.1";
  o.backlog = kListenBacklog;
  o.workers = kServerWorkers;
  o.default_headers = {{"X-Frame-Options", "DENY"},
                       {"X-Content-Type-Options", "nosniff"},
                       {"Referrer-Policy", "same-origin"},
                       {"Cross-Origin-Opener-Policy", "same-origin"}};
  return o;
}

}  // namespace

struct Server::Impl final : http::Service {
  Impl(AppPaths p, const Clock& clock)
      : paths(p),
        predictors(p.predictors_dir()),
        dispatcher(build_routes(paths.templates_dir()), std::move(p), clock),
        http(local_options(), *this) {
    activities::install_predictor_provider(&predictors);
  }
  ~Impl() override {
    if (activities::predictor_provider() == &predictors) {
      activities::install_predictor_provider(nullptr);
    }
  }

  Admission admit(const rest::Request& head) override {
    Admission a;
    a.refusal = dispatcher.admit(head);
    a.body = body_plan_for(head.path, paths.upload_spool_dir());
    return a;
  }
  rest::Response serve(rest::Request& request) override { return dispatcher.handle(request); }
  void answered(const http::Exchange& e) override { log_request(e); }

  AppPaths paths;
  // Lets classifier perspectives reach the predictors of this data directory.
  ai::ManagerPredictorProvider predictors;
  Dispatcher dispatcher;
  http::Server http;
};

Server::Server(AppPaths paths, const Clock& clock)
    : impl_(std::make_unique<Impl>(std::move(paths), clock)) {
  // Uploads cut short by a crash or a kill.
  remove_stale_spool_files(impl_->paths.upload_spool_dir());
}

Server::~Server() = default;

bool Server::bind(int port, std::string* error) { return impl_->http.bind(port, error); }

int Server::port() const { return impl_->http.port(); }

const AppPaths& Server::paths() const { return impl_->paths; }

void Server::run() { impl_->http.run(); }

void Server::stop() { impl_->http.stop(); }

void server_start(Server& server, int port) {
  log::get_logger()->info("------Web server start-----");
  log::setup_server_logging(server.paths().logs_dir());
  std::string error;
  if (!server.bind(port, &error)) {
    std::cerr << "Web server: " << error << std::endl;
    return;
  }
  server.run();
}

}  // namespace vk::backend
