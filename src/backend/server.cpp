#include "backend/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>
#include <iostream>

#include "common/json.h"
#include "common/logging.h"

namespace vk::backend {

struct Server::Impl {
  explicit Impl(AppPaths p) : paths(std::move(p)) {}
  AppPaths paths;
  httplib::Server http;
  int port = 0;
  // stop() may race with run(): these let it neither miss a starting server
  // nor wait for one that will never run.
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> run_entered{false};
  std::atomic<bool> run_left{false};
};

Server::Server(AppPaths paths) : impl_(std::make_unique<Impl>(std::move(paths))) {
  auto& http = impl_->http;
  // Address reuse only: a port another program listens on must fail to bind.
  http.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http.new_task_queue = [] { return new httplib::ThreadPool(1); };
  http.set_keep_alive_max_count(1);
  http.set_keep_alive_timeout(1);
  http.set_read_timeout(5);
  http.Get("/api/", [](const httplib::Request& req, httplib::Response& res) {
    std::string base = "http://" + req.get_header_value("Host") + "/api/";
    Json root;
    for (const char* name : {"Activity", "SystemSettings", "user_def/Perspective",
                             "user_def/Category", "user_def/CategorizedActivity",
                             "user_def/CategorizedKeyword"}) {
      root[name] = base + name + "/";
    }
    res.set_content(dump_compact(root), "application/json");
  });
}

Server::~Server() = default;

bool Server::bind(int port, std::string* error) {
  auto& http = impl_->http;
  errno = 0;
  int bound = port == 0 ? http.bind_to_any_port("127.0.0.1")
                        : (http.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    if (error) {
      *error = "cannot bind 127.0.0.1:" + std::to_string(port) +
               (errno ? std::string(": ") + std::strerror(errno) : std::string());
    }
    return false;
  }
  impl_->port = bound;
  return true;
}

int Server::port() const { return impl_->port; }

void Server::run() {
  impl_->run_entered = true;
  if (!impl_->stop_requested) impl_->http.listen_after_bind();
  impl_->run_left = true;
}

void Server::stop() {
  impl_->stop_requested = true;
  while (impl_->run_entered && !impl_->run_left) {
    if (impl_->http.is_running()) {
      impl_->http.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void server_start(Server& server, int port) {
  log::get_logger()->info("------Web server start-----");
  std::string error;
  if (!server.bind(port, &error)) {
    std::cerr << "Web server: " << error << std::endl;
    return;
  }
  server.run();
}

}  // namespace vk::backend
