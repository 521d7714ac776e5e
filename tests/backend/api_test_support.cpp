#include "backend/api_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "backend/server.h"
#include "common/datetime.h"
#include "rest/url.h"

namespace vk::testing {
namespace fs = std::filesystem;

namespace {

// Closes the socket on every path out.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

std::string read_all(int fd) {
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ECONNRESET && !out.empty()) break;
      throw std::runtime_error("no complete answer from the server (" +
                               std::string(std::strerror(errno)) + ")");
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string dechunk(const std::string& body) {
  std::string out;
  size_t i = 0;
  while (i < body.size()) {
    size_t eol = body.find("\r\n", i);
    if (eol == std::string::npos) break;
    size_t n = std::stoul(body.substr(i, eol - i), nullptr, 16);
    if (n == 0) break;
    out += body.substr(eol + 2, n);
    i = eol + 2 + n + 2;
  }
  return out;
}

Reply parse_reply(const std::string& text) {
  Reply r;
  size_t head_end = text.find("\r\n\r\n");
  if (head_end == std::string::npos) throw std::runtime_error("malformed answer: " + text);
  size_t line_end = text.find("\r\n");
  r.status_line = text.substr(0, line_end);
  auto sp = r.status_line.find(' ');
  r.status = sp == std::string::npos ? 0 : std::atoi(r.status_line.c_str() + sp + 1);
  size_t pos = line_end + 2;
  while (pos < head_end) {
    size_t eol = text.find("\r\n", pos);
    std::string line = text.substr(pos, eol - pos);
    auto colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    r.headers.emplace_back(line.substr(0, colon), value);
    pos = eol + 2;
  }
  r.body = text.substr(head_end + 4);
  auto te = r.header("Transfer-Encoding");
  if (te && strcasecmp(te->c_str(), "chunked") == 0) r.body = dechunk(r.body);
  return r;
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
    return h.first.size() == name.size() &&
           strncasecmp(h.first.data(), name.data(), name.size()) == 0;
  });
}

}  // namespace

std::optional<std::string> Reply::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  }
  return std::nullopt;
}

bool Reply::is_json() const { return Json::accept(body); }

Json Reply::json() const {
  if (!is_json()) {
    ADD_FAILURE() << "not a JSON answer (" << status << "): " << body.substr(0, 400);
    return Json();
  }
  return Json::parse(body);
}

Reply exchange(int port, const std::string& request_bytes) {
  Socket s;
  s.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s.fd < 0) throw std::runtime_error("socket() failed");
  timeval tv{10, 0};
  ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  size_t sent = 0;
  while (sent < request_bytes.size()) {
    ssize_t n =
        ::send(s.fd, request_bytes.data() + sent, request_bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send() failed");
    sent += static_cast<size_t>(n);
  }
  return parse_reply(read_all(s.fd));
}

std::string build_request(const std::string& method, const std::string& target,
                          const std::string& host, const HeaderList& headers,
                          const std::optional<std::string>& body) {
  std::string out = method + " " + target + " HTTP/1.1\r\n";
  if (!has_header(headers, "Host")) out += "Host: " + host + "\r\n";
  if (!has_header(headers, "Connection")) out += "Connection: close\r\n";
  const bool carries = method == "POST" || method == "PUT" || method == "PATCH";
  if ((body || carries) && !has_header(headers, "Content-Length")) {
    out += "Content-Length: " + std::to_string(body ? body->size() : 0) + "\r\n";
  }
  for (const auto& [k, v] : headers) out += k + ": " + v + "\r\n";
  out += "\r\n";
  if (body) out += *body;
  return out;
}

HeaderList sorted_query(std::string_view url) {
  auto q = url.find('?');
  HeaderList out =
      q == std::string_view::npos ? HeaderList{} : rest::parse_query(url.substr(q + 1));
  std::sort(out.begin(), out.end());
  return out;
}

std::string without_query(std::string_view url) {
  return std::string(url.substr(0, url.find('?')));
}

Json activity_body(const std::string& start, const std::string& title, const std::string& app,
                   std::int64_t duration) {
  Json j = Json::object();
  j["start_time"] = start;
  j["duration"] = duration;
  j["distance_x"] = 1.5;
  j["distance_y"] = 0.0;
  j["strokes"] = 3;
  j["scrolls"] = 4;
  j["app"] = app;
  j["title"] = title;
  return j;
}

ApiTest::ApiTest() = default;
ApiTest::~ApiTest() { stop_server(); }

void ApiTest::SetUp() {
  paths_ = with_upload_dir({scratch_ / "data", resources_});
  fs::create_directories(paths_.data_dir);
  fs::copy_file(resource_dir() / "db.sqlite3", paths_.db());
  // With a write-ahead log, as the program's start-up leaves the database.
  open_db().exec("PRAGMA journal_mode = WAL");
  server_ = std::make_unique<backend::Server>(paths_, clock_);
  std::string error;
  ASSERT_TRUE(server_->bind(0, &error)) << error;
  port_ = server_->port();
  thread_ = std::thread([s = server_.get()] { s->run(); });
}

void ApiTest::TearDown() { stop_server(); }

void ApiTest::stop_server() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

std::string ApiTest::host() const { return "127.0.0.1:" + std::to_string(port_); }
std::string ApiTest::url(const std::string& path) const { return "http://" + host() + path; }

Reply ApiTest::raw(const std::string& request_bytes) { return exchange(port_, request_bytes); }

Reply ApiTest::send(const std::string& method, const std::string& target,
                    const std::optional<std::string>& body, const std::string& content_type,
                    const HeaderList& headers) {
  HeaderList all = headers;
  if (body && !content_type.empty() && !has_header(headers, "Content-Type")) {
    all.emplace_back("Content-Type", content_type);
  }
  return raw(build_request(method, target, host(), all, body));
}

Reply ApiTest::get(const std::string& target, const HeaderList& headers) {
  return send("GET", target, std::nullopt, "", headers);
}
Reply ApiTest::post_json(const std::string& target, const Json& body, const HeaderList& headers) {
  return send("POST", target, dump_compact(body), "application/json", headers);
}
Reply ApiTest::put_json(const std::string& target, const Json& body, const HeaderList& headers) {
  return send("PUT", target, dump_compact(body), "application/json", headers);
}
Reply ApiTest::patch_json(const std::string& target, const Json& body, const HeaderList& headers) {
  return send("PATCH", target, dump_compact(body), "application/json", headers);
}
Reply ApiTest::del(const std::string& target, const HeaderList& headers) {
  return send("DELETE", target, std::nullopt, "", headers);
}

db::Connection ApiTest::open_db() const { return db::Connection::open(paths_.db()); }

void ApiTest::insert_activities(std::initializer_list<ActivityRow> rows) {
  auto c = open_db();
  db::Transaction tx(c);
  auto st = c.prepare(
      "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
      "scrolls, app, title) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  for (const auto& r : rows) {
    auto t = parse_iso_input(r.start);
    if (!t) throw std::invalid_argument("not a date-time: " + r.start);
    st.reset();
    st.bind_all(format_stored(*t), r.duration, r.distance_x, r.distance_y, r.strokes, r.scrolls,
                r.app, r.title);
    st.run();
  }
  tx.commit();
}

void ApiTest::insert_numbered_activities(int count, const std::string& values) {
  auto c = open_db();
  db::Transaction tx(c);
  auto st = c.prepare(
      "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes, "
      "scrolls, app, title) VALUES (" +
      values + ")");
  for (int i = 0; i < count; ++i) {
    st.reset();
    st.bind(1, i).run();
  }
  tx.commit();
}

std::int64_t ApiTest::count_rows(const std::string& table) const {
  auto c = open_db();
  auto st = c.prepare("SELECT count(*) FROM " + db::quote_ident(table));
  st.step();
  return st.get_int(0);
}

std::optional<std::string> ApiTest::query_text(const std::string& sql) const {
  auto c = open_db();
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return std::nullopt;
  return st.get_text(0);
}

fs::path ApiTest::copy_resources(const std::string& name) const {
  fs::path to = scratch_ / name;
  fs::copy(resource_dir(), to, fs::copy_options::recursive);
  return to;
}

}  // namespace vk::testing
