// HTTP-level test support: the real server on a free port of 127.0.0.1, over a
// scratch data directory holding a fresh copy of the template database.
//
//   class ActivityApiTest : public vk::testing::ApiTest {};
//   TEST_F(ActivityApiTest, ...) {
//     auto r = post_json("/api/Activity/", activity_body("2024-05-01 09:00:00"));
//     EXPECT_EQ(r.status, 201);
//     EXPECT_EQ(r.json()["app"], "editor");
//   }
//
// Every exchange is made over a fresh socket with the exact bytes given, and
// the answer is read to the end of the connection (the server closes each
// connection after one answer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/sqlite.h"
#include "testing/temp_dir.h"

namespace vk::backend {
class Server;
}

namespace vk::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer as it came over the wire.
struct Reply {
  int status = 0;
  std::string status_line;
  HeaderList headers;  // in the order received
  std::string body;

  // The first header of that name, ignoring letter case.
  std::optional<std::string> header(std::string_view name) const;
  // The body parsed as JSON; a body that is not JSON fails the test and gives null.
  Json json() const;
  bool is_json() const;
};

// "GET /x HTTP/1.1" exchanges over a raw socket. Throws std::runtime_error
// when the server cannot be reached or does not answer within ten seconds.
Reply exchange(int port, const std::string& request_bytes);

// A request's bytes: the request line, Host (unless given in `headers`),
// Connection: close, Content-Length (for a body or a body-carrying method),
// then `headers` and the body.
std::string build_request(const std::string& method, const std::string& target,
                          const std::string& host, const HeaderList& headers,
                          const std::optional<std::string>& body);

// The decoded query of a URL as sorted pairs, for comparing URLs whose
// parameter order is not part of the contract.
HeaderList sorted_query(std::string_view url);
// The URL without its query.
std::string without_query(std::string_view url);

// An activity row to store directly. `start` is a wall-clock time of the
// display zone ("2024-05-01 09:50:00", fraction allowed).
struct ActivityRow {
  std::string start;
  std::int64_t duration = 60;
  std::string title = "work";
  std::string app = "editor";
  double distance_x = 0;
  double distance_y = 0;
  std::int64_t strokes = 0;
  std::int64_t scrolls = 0;
};

// A complete activity record body for POST, starting at `start`.
Json activity_body(const std::string& start, const std::string& title = "work",
                   const std::string& app = "editor", std::int64_t duration = 60);

// The real server against a scratch data directory, on a thread of its own.
// Thread rule: the verbs are called from the test's thread only.
class ApiTest : public ::testing::Test {
 protected:
  ApiTest();
  ~ApiTest() override;

  void SetUp() override;
  void TearDown() override;

  // The resource directory the server is given; a fixture may point it at a
  // scratch copy (see copy_resources) before SetUp runs. Uploads go where
  // with_upload_dir puts them, as in the program.
  std::filesystem::path resources_ = resource_dir();

  // Stops the server and waits for its thread; later verbs fail. Call it to
  // make sure that everything the server writes after an answer is written.
  void stop_server();

  int port() const { return port_; }
  // "127.0.0.1:PORT", the Host the verbs send.
  std::string host() const;
  // "http://127.0.0.1:PORT" + path.
  std::string url(const std::string& path) const;
  const AppPaths& paths() const { return paths_; }
  const TempDir& scratch() const { return scratch_; }
  // The clock the server reads: the system's until a test stops it at a
  // moment of its choosing.
  void stop_clock_at(Instant at) {
    std::lock_guard<std::mutex> lock(clock_.mu);
    clock_.stopped = at;
  }

  Reply get(const std::string& target, const HeaderList& headers = {});
  Reply post_json(const std::string& target, const Json& body, const HeaderList& headers = {});
  Reply put_json(const std::string& target, const Json& body, const HeaderList& headers = {});
  Reply patch_json(const std::string& target, const Json& body, const HeaderList& headers = {});
  Reply del(const std::string& target, const HeaderList& headers = {});
  // Any method with the body as given (Content-Type only when `content_type`
  // is not empty); a body-carrying method without a body sends Content-Length: 0.
  Reply send(const std::string& method, const std::string& target,
             const std::optional<std::string>& body = std::nullopt,
             const std::string& content_type = "application/json", const HeaderList& headers = {});
  // Exactly these bytes.
  Reply raw(const std::string& request_bytes);

  // The scratch database, opened afresh (the server opens its own per request).
  db::Connection open_db() const;
  void insert_activities(std::initializer_list<ActivityRow> rows);
  void insert_activity(const ActivityRow& row) { insert_activities({row}); }
  // Many window records at once, in one transaction: `values` is the SQL of
  // the row's (start_time, duration, distance_x, distance_y, strokes, scrolls,
  // app, title), run for ?1 = 0 .. count-1.
  void insert_numbered_activities(int count, const std::string& values);
  std::int64_t count_rows(const std::string& table) const;
  // The first column of the first row of `sql` as text; nothing when no row
  // or null.
  std::optional<std::string> query_text(const std::string& sql) const;

  // Copies the built resource directory to `scratch()/name` and answers it.
  std::filesystem::path copy_resources(const std::string& name = "resources") const;

 private:
  TempDir scratch_;
  AppPaths paths_;
  // The system's time, or a fixed one.
  struct TestClock : Clock {
    mutable std::mutex mu;
    std::optional<Instant> stopped;  // guarded by mu
    Instant now() const override {
      std::lock_guard<std::mutex> lock(mu);
      return stopped ? *stopped : system_clock().now();
    }
  } clock_;
  std::unique_ptr<backend::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace vk::testing
