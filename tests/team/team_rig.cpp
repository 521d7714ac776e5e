#include "team/team_rig.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "team/accounts.h"
#include "team/schema.h"

namespace vk::testing {
namespace {

namespace fs = std::filesystem;

std::string run_script(const std::string& args) {
  const std::string cmd = std::string(VK_PG_CLUSTER_SCRIPT) + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + cmd);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  const int rc = pclose(p);
  if (rc != 0) throw std::runtime_error(cmd + " failed (" + std::to_string(rc) + ")");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The cluster of this process when ctest's fixture gave none.
struct OwnCluster {
  fs::path dir;
  std::string conninfo;
  OwnCluster() {
    dir = fs::temp_directory_path() / ("vk-team-pg-" + std::to_string(getpid()));
    conninfo = run_script("start " + dir.string());
  }
  ~OwnCluster() {
    try {
      run_script("stop " + dir.string());
    } catch (...) {
    }
  }
};

const std::string& cluster_conninfo() {
  static std::string conninfo;
  static std::once_flag once;
  std::call_once(once, [] {
    if (const char* dir = std::getenv("VK_TEST_PG_DIR"); dir && *dir) {
      std::ifstream in(fs::path(dir) / "conninfo");
      std::getline(in, conninfo);
      if (conninfo.empty()) throw std::runtime_error(std::string("no cluster in ") + dir);
    } else {
      static OwnCluster own;
      conninfo = own.conninfo;
    }
  });
  return conninfo;
}

std::atomic<int> databases{0};

}  // namespace

FreshDatabase::FreshDatabase() {
  name_ = "vk_t_" + std::to_string(getpid()) + "_" + std::to_string(databases++);
  auto admin = pg::Connection::open(cluster_conninfo());
  admin.exec("DROP DATABASE IF EXISTS " + name_);
  admin.exec("CREATE DATABASE " + name_);
  std::string base = cluster_conninfo();
  base = base.substr(0, base.rfind("dbname="));
  conninfo_ = base + "dbname=" + name_;
}

FreshDatabase::~FreshDatabase() {
  try {
    auto admin = pg::Connection::open(cluster_conninfo());
    admin.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (...) {
  }
}

Json TeamReply::json() const {
  auto j = Json::parse(body, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "not JSON: " << body;
  return j;
}

TeamClient::TeamClient(int port, std::string base) : port_(port), base_(std::move(base)) {}
TeamClient::~TeamClient() = default;

std::string TeamClient::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + base_;
}

TeamReply TeamClient::exchange(const std::string& method, const std::string& rel,
                               const std::optional<std::string>& body, bool with_cookies,
                               std::multimap<std::string, std::string> headers, bool with_token) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(read_timeout_s_, 0);
  httplib::Headers h(headers.begin(), headers.end());
  h.insert(always_.begin(), always_.end());
  if (with_cookies) {
    std::string cookie;
    for (const auto& [k, v] : cookies_) cookie += (cookie.empty() ? "" : "; ") + k + "=" + v;
    if (!cookie.empty()) h.emplace("Cookie", cookie);
    if (with_token && cookies_.count("csrftoken")) {
      h.emplace("X-CSRFToken", cookies_["csrftoken"]);
    }
  }
  const std::string path = base_ + rel;
  httplib::Result r{nullptr, httplib::Error::Unknown};
  const std::string text = body.value_or("");
  if (method == "GET") {
    r = client.Get(path.c_str(), h);
  } else if (method == "POST") {
    r = client.Post(path.c_str(), h, text, "application/json");
  } else if (method == "PUT") {
    r = client.Put(path.c_str(), h, text, "application/json");
  } else if (method == "PATCH") {
    r = client.Patch(path.c_str(), h, text, "application/json");
  } else if (method == "DELETE") {
    r = client.Delete(path.c_str(), h);
  }
  TeamReply reply;
  if (!r) {
    ADD_FAILURE() << method << " " << path << ": no answer";
    return reply;
  }
  reply.status = r->status;
  reply.body = r->body;
  for (const auto& [k, v] : r->headers) {
    reply.headers.emplace(k, v);
    if (k == "Set-Cookie" && with_cookies) {
      auto eq = v.find('=');
      auto semi = v.find(';');
      std::string name = v.substr(0, eq);
      std::string value = v.substr(eq + 1, semi - eq - 1);
      if (v.find("Max-Age=0") != std::string::npos) {
        cookies_.erase(name);
      } else {
        cookies_[name] = value;
      }
    }
  }
  return reply;
}

void TeamClient::always_send(const std::string& name, const std::string& value) {
  always_.emplace(name, value);
}

int TeamClient::login(const std::string& user, const std::string& password) {
  auto csrf = exchange("GET", "account/csrf/", std::nullopt, true, {}, false);
  auto it = csrf.headers.find("X-CSRFToken");
  if (it == csrf.headers.end()) return 0;
  Json body = {{"username", user}, {"password", password}};
  return exchange("POST", "account/api-login/", body.dump(), true,
                  {{"X-CSRFToken", it->second}, {"Referer", base_url()}}, false)
      .status;
}

TeamReply TeamClient::get(const std::string& rel) {
  return exchange("GET", rel, std::nullopt, true, {}, false);
}
TeamReply TeamClient::post(const std::string& rel, const Json& body) {
  return exchange("POST", rel, body.dump(), true, {}, true);
}
TeamReply TeamClient::put(const std::string& rel, const Json& body) {
  return exchange("PUT", rel, body.dump(), true, {}, true);
}
TeamReply TeamClient::patch(const std::string& rel, const Json& body) {
  return exchange("PATCH", rel, body.dump(), true, {}, true);
}
TeamReply TeamClient::del(const std::string& rel) {
  return exchange("DELETE", rel, std::nullopt, true, {}, true);
}
TeamReply TeamClient::send(const std::string& method, const std::string& rel,
                           const std::optional<std::string>& body, bool with_cookies,
                           const std::multimap<std::string, std::string>& headers) {
  return exchange(method, rel, body, with_cookies, headers, false);
}

void TeamServerTest::SetUp() {
  team::init_crypto();
  db_ = std::make_unique<FreshDatabase>();
  sql_ = std::make_unique<pg::Connection>(db_->connect());
  team::migrate_schema(*sql_);
  team::TeamConfig config;
  config.port = 0;
  config.database = db_->conninfo();
  config.secure_cookies = false;
  config.threads = 4;
  configure(config);
  server_ = std::make_unique<team::TeamServer>(config);
  server_->start();
  port_ = server_->port();
}

void TeamServerTest::TearDown() {
  if (server_) server_->stop();
  server_.reset();
  sql_.reset();
  db_.reset();
}

std::int64_t TeamServerTest::add_user(const std::string& name, const std::string& password) {
  return team::add_user(*sql_, name, password);
}

std::unique_ptr<TeamClient> TeamServerTest::logged_in(const std::string& name,
                                                      const std::string& password) {
  auto c = std::make_unique<TeamClient>(port_);
  EXPECT_EQ(c->login(name, password), 200) << name;
  return c;
}

std::string TeamServerTest::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/vx/";
}

std::int64_t TeamServerTest::count(const std::string& sql) { return sql_->exec(sql).int64(0, 0); }

}  // namespace vk::testing
