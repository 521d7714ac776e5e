#include "delivery/collecting_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vk::testing {
namespace {

constexpr const char* kBase = "/vx/";

std::map<std::string, std::string> parse_cookies(const std::string& header) {
  std::map<std::string, std::string> out;
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    std::string part = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    part.erase(0, part.find_first_not_of(' '));
    auto eq = part.find('=');
    if (eq != std::string::npos) out[part.substr(0, eq)] = part.substr(eq + 1);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

void reuse_address_only(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

CollectingServer::CollectingServer(int port, bool login_required)
    : login_required_(login_required), server_(std::make_unique<httplib::Server>()) {
  // The default options add SO_REUSEPORT, under which a second server on the
  // same port would bind silently.
  server_->set_socket_options(reuse_address_only);
  server_->set_keep_alive_timeout(1);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else if (server_->bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) {
    ADD_FAILURE() << "the collecting server cannot bind port " << port;
    return;
  }
  thread_ = std::thread([s = server_.get()] { s->listen_after_bind(); });
  // stop() is lost on a server whose loop has not begun yet.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the collecting server did not start within 30 s";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

CollectingServer::~CollectingServer() { stop(); }

void CollectingServer::stop() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string CollectingServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + kBase;
}

void CollectingServer::answer_next(int status, std::string body) {
  std::lock_guard lock(mu_);
  forced_.emplace_back(status, std::move(body));
}

void CollectingServer::expire_sessions() {
  std::lock_guard lock(mu_);
  sessions_.clear();
}

void CollectingServer::set_missing_session_status(int status) {
  std::lock_guard lock(mu_);
  missing_session_status_ = status;
}

void CollectingServer::set_csrf_header_missing(bool missing) {
  std::lock_guard lock(mu_);
  csrf_header_missing_ = missing;
}

void CollectingServer::set_settings(Json settings, int status) {
  std::lock_guard lock(mu_);
  settings_ = std::move(settings);
  settings_status_ = status;
}

std::vector<SeenRequest> CollectingServer::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::vector<SeenRequest> CollectingServer::requests_to(const std::string& path) const {
  std::vector<SeenRequest> out;
  for (auto& r : requests()) {
    if (r.path == kBase + path) out.push_back(r);
  }
  return out;
}

std::vector<std::pair<std::string, Json>> CollectingServer::stored() const {
  std::lock_guard lock(mu_);
  return stored_;
}

int CollectingServer::active_sessions() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(sessions_.size());
}

void CollectingServer::handle(const httplib::Request& req, httplib::Response& res) {
  SeenRequest seen;
  seen.method = req.method;
  seen.path = req.path;
  for (const auto& [k, v] : req.params) {
    seen.query += (seen.query.empty() ? "" : "&") + k + "=" + v;
  }
  seen.body = req.body;
  seen.content_type = req.get_header_value("Content-Type");
  seen.csrf_header = req.get_header_value("X-CSRFToken");
  seen.referer = req.get_header_value("Referer");
  seen.cookies = parse_cookies(req.get_header_value("Cookie"));

  res.status = 200;
  std::lock_guard lock(mu_);
  const std::string rel = req.path.rfind(kBase, 0) == 0 ? req.path.substr(4) : "";
  if (req.method == "GET" && rel == "account/csrf/") {
    std::string token = "csrf-" + std::to_string(++counter_);
    issued_tokens_.insert(token);
    res.set_header("Set-Cookie", "csrftoken=" + token + "; Path=/");
    if (!csrf_header_missing_) res.set_header("X-CSRFToken", token);
    res.set_content("{}", "application/json");
  } else if (req.method == "POST" && rel == "account/api-login/") {
    auto cookie = seen.cookies.find("csrftoken");
    if (cookie == seen.cookies.end() || cookie->second != seen.csrf_header ||
        !issued_tokens_.count(seen.csrf_header)) {
      res.status = 403;
      res.set_content("{\"detail\":\"CSRF Failed\"}", "application/json");
    } else {
      Json body = Json::parse(req.body, nullptr, false);
      if (body.is_object() && body.value("username", "") == kUser &&
          body.value("password", "") == kPassword) {
        std::string session = "session-" + std::to_string(++counter_);
        std::string token = "csrf-" + std::to_string(++counter_);
        sessions_[session] = token;
        res.set_header("Set-Cookie", "sessionid=" + session + "; Path=/; HttpOnly");
        res.set_header("Set-Cookie", "csrftoken=" + token + "; Path=/");
        res.set_content("{\"detail\":\"logged in\"}", "application/json");
      } else {
        res.status = 400;
        res.set_content("{\"detail\":\"wrong user name or password\"}", "application/json");
      }
    }
  } else if (req.method == "POST" && rel == "account/api-logout/") {
    auto session = seen.cookies.find("sessionid");
    if (session != seen.cookies.end() && sessions_.count(session->second) &&
        sessions_[session->second] == seen.csrf_header) {
      sessions_.erase(session->second);
      res.set_content("{}", "application/json");
    } else {
      res.status = 403;
    }
  } else if (req.method == "POST" && (rel == "api/Activity/" || rel == "api/Activity/bulk/" ||
                                      rel == "api/AudioActivity/CreateActivity/" ||
                                      rel == "api/AudioActivity/CreateActivity/bulk/")) {
    handle_record(req, res, seen, rel);
  } else if (req.method == "GET" && rel == "settings/") {
    res.status = settings_status_;
    res.set_content(settings_.is_string() ? settings_.get<std::string>() : dump_compact(settings_),
                    "application/json");
  } else {
    res.status = 404;
  }
  seen.status = res.status;
  requests_.push_back(std::move(seen));
}

void CollectingServer::handle_record(const httplib::Request& req, httplib::Response& res,
                                     SeenRequest& seen, const std::string& rel) {
  if (!forced_.empty()) {
    auto [status, body] = forced_.front();
    forced_.pop_front();
    res.status = status;
    if (status == 301 || status == 302)
      res.set_header("Location", std::string(kBase) + "elsewhere/");
    res.set_content(body, "text/plain");
    return;
  }
  if (login_required_) {
    auto session = seen.cookies.find("sessionid");
    if (session == seen.cookies.end() || !sessions_.count(session->second)) {
      res.status = missing_session_status_;
      if (res.status == 302) {
        res.set_header("Location", std::string(kBase) + "account/login/?next=" + req.path);
      }
      return;
    }
    auto cookie = seen.cookies.find("csrftoken");
    const std::string& token = sessions_[session->second];
    if (seen.csrf_header != token || cookie == seen.cookies.end() || cookie->second != token) {
      res.status = 403;
      res.set_content("{\"detail\":\"CSRF Failed\"}", "application/json");
      return;
    }
  }
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded()) {
    res.status = 400;
    res.set_content("{\"detail\":\"not JSON\"}", "application/json");
    return;
  }
  if (body.is_array()) {
    for (auto& record : body) stored_.emplace_back(rel, record);
  } else {
    stored_.emplace_back(rel, body);
  }
  res.status = 201;
  res.set_content(req.body, "application/json");
}

BrokenServer::BrokenServer(Mode mode) : mode_(mode) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 8) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ADD_FAILURE() << "the broken server cannot listen";
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] {
    for (;;) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) {
        std::lock_guard lock(mu_);
        if (stopping_) return;
        continue;
      }
      {
        std::lock_guard lock(mu_);
        ++connections_;
      }
      char buf[4096];
      (void)::recv(fd, buf, sizeof buf, 0);  // the request's head
      if (mode_ == Mode::kGarbage) {
        const char reply[] = "this is not HTTP at all\r\n\r\n";
        (void)::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
      }
      if (mode_ == Mode::kHang) {
        std::lock_guard lock(mu_);
        held_.push_back(fd);
        continue;
      }
      ::close(fd);
    }
  });
}

BrokenServer::~BrokenServer() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  ::shutdown(listen_fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listen_fd_);
  for (int fd : held_) ::close(fd);
}

std::string BrokenServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + kBase;
}

int BrokenServer::connections() const {
  std::lock_guard lock(mu_);
  return connections_;
}

int unused_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace vk::testing
