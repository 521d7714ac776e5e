// Test rig of the collecting server: a throw-away PostgreSQL cluster, a fresh
// database per test, the server on a free port over it, and an HTTP client
// that speaks its log-in protocol.
//
// The cluster is the one ctest's fixture started (its folder in the
// environment variable VK_TEST_PG_DIR), or else one this process starts on
// first use and stops when it ends (tests/team/pg_cluster.sh either way).
//
// Thread rule: the test's thread only.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/json.h"
#include "team/pg/pg.h"
#include "team/team_server.h"

namespace vk::testing {

// A database of its own in the cluster, dropped at the end.
class FreshDatabase {
 public:
  FreshDatabase();
  ~FreshDatabase();
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;
  const std::string& conninfo() const { return conninfo_; }
  pg::Connection connect() const { return pg::Connection::open(conninfo_); }

 private:
  std::string name_;
  std::string conninfo_;
};

struct TeamReply {
  int status = 0;
  std::string body;
  std::multimap<std::string, std::string> headers;
  Json json() const;
};

// A client with a cookie jar: the protocol's cookies and the X-CSRFToken of
// the csrftoken cookie on every request that changes something.
class TeamClient {
 public:
  explicit TeamClient(int port, std::string base = "/vx/");
  ~TeamClient();

  // The CSRF fetch, then the log-in; answers the log-in's status.
  int login(const std::string& user, const std::string& password);
  TeamReply get(const std::string& rel);
  TeamReply post(const std::string& rel, const Json& body);
  TeamReply put(const std::string& rel, const Json& body);
  TeamReply patch(const std::string& rel, const Json& body);
  TeamReply del(const std::string& rel);
  // Any request, with the headers given and no cookies unless `with_cookies`;
  // no token is added.
  TeamReply send(const std::string& method, const std::string& rel,
                 const std::optional<std::string>& body, bool with_cookies,
                 const std::multimap<std::string, std::string>& headers = {});

  std::map<std::string, std::string>& cookies() { return cookies_; }
  std::string base_url() const;
  // How long an exchange may wait for its answer (30 s unless set).
  void set_read_timeout(int seconds) { read_timeout_s_ = seconds; }
  // A header sent with every request of this client from now on (a proxy's
  // X-Forwarded-For, say).
  void always_send(const std::string& name, const std::string& value);

 private:
  TeamReply exchange(const std::string& method, const std::string& rel,
                     const std::optional<std::string>& body, bool with_cookies,
                     std::multimap<std::string, std::string> headers, bool with_token);
  int port_;
  std::string base_;
  std::map<std::string, std::string> cookies_;
  std::multimap<std::string, std::string> always_;
  int read_timeout_s_ = 30;
};

// A fresh database with the schema, and the server over it on a free port
// (cookies without Secure, as the tests speak plain HTTP).
class TeamServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Changes the server's configuration before it starts.
  virtual void configure(team::TeamConfig&) {}

  // Adds an account; answers its id.
  std::int64_t add_user(const std::string& name, const std::string& password = "pw-Secret-42");
  // A client logged in as `name` (the test fails when the log-in fails).
  std::unique_ptr<TeamClient> logged_in(const std::string& name,
                                        const std::string& password = "pw-Secret-42");
  std::string base_url() const;
  std::int64_t count(const std::string& sql);

  std::unique_ptr<FreshDatabase> db_;
  std::unique_ptr<pg::Connection> sql_;
  std::unique_ptr<team::TeamServer> server_;
  int port_ = 0;
};

}  // namespace vk::testing
