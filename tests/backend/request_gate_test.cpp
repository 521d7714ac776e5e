// Requests run side by side as if they ran one at a time: reads beside a
// writer, each read on one state, writes one after the other, a wholesale
// rewrite alone, and a training's long middle outside every lock.
//
// The endpoints here are the test's own, served by the real dispatcher over a
// scratch database in write-ahead-log mode; each waits for the test's events,
// so every overlap below is made on purpose, never hoped for.
#include "backend/request_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "backend/dispatcher.h"
#include "backend/request_class.h"
#include "common/sqlite.h"
#include "rest/endpoint.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace vk::backend {
namespace {

namespace fs = std::filesystem;

// A flag one thread raises and others wait for, up to the tests' deadline.
class Event {
 public:
  void set() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      set_ = true;
    }
    cv_.notify_all();
  }
  bool is_set() const {
    std::lock_guard<std::mutex> lock(mu_);
    return set_;
  }
  // False when the deadline passed first.
  bool wait() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, testing::kWaitDeadline, [&] { return set_; });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool set_ = false;  // guarded by mu_
};

// What the test's endpoints and the test share.
struct Stage {
  Event writer_holding;   // the held write has committed and waits
  Event release_writer;   // lets it end
  Event first_read_done;  // the pausing read has read once
  Event second_read;      // lets it read again
  Event training_computing;
  Event training_may_store;
  Event exclusive_running;
  Event release_exclusive;
  std::atomic<int> running{0};  // test endpoints inside handle()
  std::atomic<int> beside_exclusive{-1};
  std::atomic<bool> second_writer_after_release{false};
};

std::int64_t count_rows(db::Connection& db) {
  auto st = db.prepare("SELECT count(*) FROM activities_activity");
  st.step();
  return st.get_int(0);
}

void insert_row(db::Connection& db) {
  static std::atomic<int> n{0};
  db::Transaction tx(db);
  db.prepare(
        "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,"
        " scrolls, app, title) VALUES (?, 1, 0, 0, 0, 0, 'editor', 'work')")
      .bind(1, "2024-05-01 00:00:" + std::to_string(10 + n++))
      .run();
  tx.commit();
}

// An endpoint of the test: `body` with the stage, counted in `running`.
class StageEndpoint : public rest::Endpoint {
 public:
  using Body = std::function<std::string(rest::RequestContext&, Stage&)>;
  StageEndpoint(Stage* stage, Body body) : stage_(stage), body_(std::move(body)) {}
  rest::Response handle(rest::RequestContext& ctx) override {
    ++stage_->running;
    std::string answer = body_(ctx, *stage_);
    --stage_->running;
    return rest::Response::json(200, Json(answer));
  }

 private:
  Stage* stage_;
  Body body_;
};

class RequestGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(paths_.data_dir);
    fs::copy_file(paths_.template_db(), paths_.db());
    db::Connection::open(paths_.db()).exec("PRAGMA journal_mode = WAL");  // as start-up leaves it
    auto add = [&](const std::string& pattern, const std::string& method, StageEndpoint::Body b) {
      routes_.add(rest::Route{pattern, {method}, [stage = &stage_, b] {
                                return std::make_unique<StageEndpoint>(stage, b);
                              }});
    };
    // A write that waits, after its commit, until the test lets it end.
    add("/t/held_write/", "POST", [](rest::RequestContext& ctx, Stage& s) {
      insert_row(ctx.db());
      s.writer_holding.set();
      s.release_writer.wait();
      return std::string("held");
    });
    add("/t/write/", "POST", [](rest::RequestContext& ctx, Stage& s) {
      s.second_writer_after_release = s.release_writer.is_set();
      insert_row(ctx.db());
      return std::string("written");
    });
    add("/t/count/", "GET",
        [](rest::RequestContext& ctx, Stage&) { return std::to_string(count_rows(ctx.db())); });
    // Reads twice, with a pause the test fills between the two.
    add("/t/count_twice/", "GET", [](rest::RequestContext& ctx, Stage& s) {
      const auto first = count_rows(ctx.db());
      s.first_read_done.set();
      s.second_read.wait();
      return std::to_string(first) + "," + std::to_string(count_rows(ctx.db()));
    });
    add("/t/sneak/", "GET", [](rest::RequestContext& ctx, Stage&) {
      insert_row(ctx.db());
      return std::string("wrote");
    });
    // The training route's class, with the test's own steps.
    add("/api/AI/create_activity_predictor/", "POST", [](rest::RequestContext& ctx, Stage& s) {
      const auto read = count_rows(ctx.db());
      ctx.release_snapshot();
      s.training_computing.set();
      s.training_may_store.wait();
      auto writing = ctx.lock_for_write();
      insert_row(ctx.db());
      return std::to_string(read) + "," + std::to_string(count_rows(ctx.db()));
    });
    add("/system/init_db/", "GET", [](rest::RequestContext&, Stage& s) {
      s.beside_exclusive = s.running.load() - 1;
      s.exclusive_running.set();
      s.release_exclusive.wait();
      return std::string("alone");
    });
    dispatcher_ = std::make_unique<Dispatcher>(std::move(routes_), paths_);
  }
  void TearDown() override {
    // A failed expectation must not leave an endpoint waiting.
    for (Event* e : {&stage_.release_writer, &stage_.second_read, &stage_.training_may_store,
                     &stage_.release_exclusive}) {
      e->set();
    }
    for (auto& t : threads_) t.join();
  }

  rest::Response call(const std::string& method, const std::string& path) {
    rest::Request request;
    request.method = method;
    request.raw_path = request.path = path;
    request.headers = {{"Host", "127.0.0.1:9416"}};
    return dispatcher_->handle(request);
  }
  static std::string answer(const rest::Response& r) {
    return Json::parse(r.body).get<std::string>();
  }

  // Runs the request on a thread of its own; *out receives the answer's
  // body text and *done is raised after it.
  void call_beside(const std::string& method, const std::string& path, std::string* out,
                   Event* done) {
    threads_.emplace_back([=, this] {
      auto r = call(method, path);
      *out = r.status == 200 ? answer(r) : "status " + std::to_string(r.status);
      done->set();
    });
  }
  std::int64_t rows() {
    auto c = db::Connection::open(paths_.db());
    return count_rows(c);
  }

  testing::TempDir dir_;
  AppPaths paths_{dir_.path() / "data", testing::resource_dir()};
  Stage stage_;
  rest::RouteTable routes_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::vector<std::thread> threads_;
};

TEST_F(RequestGateTest, ReadsRunWhileAWriterHoldsTheWriterLock) {
  std::string held, read;
  Event held_done, read_done;
  call_beside("POST", "/t/held_write/", &held, &held_done);
  ASSERT_TRUE(stage_.writer_holding.wait());
  call_beside("GET", "/t/count/", &read, &read_done);
  ASSERT_TRUE(testing::wait_until("the read to be answered beside the writer",
                                  [&] { return read_done.is_set(); }));
  EXPECT_EQ(read, "1");  // the writer's commit, not more
  EXPECT_FALSE(held_done.is_set());
  stage_.release_writer.set();
  ASSERT_TRUE(held_done.wait());
  EXPECT_EQ(held, "held");
}

TEST_F(RequestGateTest, AWriterWaitsForTheWriterBeforeIt) {
  std::string held, second;
  Event held_done, second_done;
  call_beside("POST", "/t/held_write/", &held, &held_done);
  ASSERT_TRUE(stage_.writer_holding.wait());
  call_beside("POST", "/t/write/", &second, &second_done);
  stage_.release_writer.set();
  ASSERT_TRUE(second_done.wait());
  EXPECT_EQ(second, "written");
  // The second writer's endpoint began only once the first was let go.
  EXPECT_TRUE(stage_.second_writer_after_release);
  EXPECT_EQ(rows(), 2);
}

TEST_F(RequestGateTest, EveryReadOfARequestSeesTheSameState) {
  std::string twice;
  Event twice_done;
  call_beside("GET", "/t/count_twice/", &twice, &twice_done);
  ASSERT_TRUE(stage_.first_read_done.wait());
  // A write commits between the request's two reads.
  EXPECT_EQ(answer(call("POST", "/t/write/")), "written");
  ASSERT_EQ(rows(), 1);
  stage_.second_read.set();
  ASSERT_TRUE(twice_done.wait());
  EXPECT_EQ(twice, "0,0");
  EXPECT_EQ(answer(call("GET", "/t/count/")), "1");  // the next request sees it
}

TEST_F(RequestGateTest, AReadingRequestCannotWrite) {
  EXPECT_EQ(call("GET", "/t/sneak/").status, 500);
  EXPECT_EQ(rows(), 0);
}

TEST_F(RequestGateTest, ATrainingComputesOutsideTheLocksAndStoresAfterLaterWrites) {
  std::string trained;
  Event trained_done;
  call_beside("POST", "/api/AI/create_activity_predictor/", &trained, &trained_done);
  ASSERT_TRUE(stage_.training_computing.wait());
  // A write is answered while the training computes.
  EXPECT_EQ(answer(call("POST", "/t/write/")), "written");
  stage_.training_may_store.set();
  ASSERT_TRUE(trained_done.wait());
  // Read before the write; stored after it, seeing it.
  EXPECT_EQ(trained, "0,2");
}

TEST_F(RequestGateTest, ARewriteRunsAloneAfterTheRequestsBeforeIt) {
  std::string twice, alone;
  Event twice_done, alone_done;
  call_beside("GET", "/t/count_twice/", &twice, &twice_done);
  ASSERT_TRUE(stage_.first_read_done.wait());
  call_beside("GET", "/system/init_db/", &alone, &alone_done);
  stage_.second_read.set();
  ASSERT_TRUE(stage_.exclusive_running.wait());
  EXPECT_EQ(stage_.beside_exclusive, 0);  // the read had ended
  ASSERT_TRUE(twice_done.wait());
  EXPECT_EQ(twice, "0,0");
  stage_.release_exclusive.set();
  ASSERT_TRUE(alone_done.wait());
  EXPECT_EQ(alone, "alone");
}

// The rule that decides a request's class, for every kind of route.
TEST(RequestClass, FollowsTheMethodSaveForTheListedRoutes) {
  using rest::DbAccess;
  struct Case {
    const char* pattern;
    const char* method;
    DbAccess expected;
  } cases[] = {
      {"/api/Activity/", "GET", DbAccess::kRead},
      {"/api/Activity/", "POST", DbAccess::kWrite},
      {"/api/Activity/<id:pk>/", "DELETE", DbAccess::kWrite},
      {"/api/Activity/sort_out_by_categories/", "GET", DbAccess::kRead},
      {"/api/Activity/DaemonSettings/<id:pk>/", "PUT", DbAccess::kWrite},
      {"/api/AI/activate_predictor/<pk>/", "PATCH", DbAccess::kWrite},
      {"/api/AI/create_activity_predictor/", "POST", DbAccess::kReadThenWrite},
      {"/dashboard", "GET", DbAccess::kRead},
      {"/api/", "OPTIONS", DbAccess::kRead},
      {"/system/dbinfo/", "GET", DbAccess::kRead},
      {"/system/dbupload/", "GET", DbAccess::kRead},
      {"/system/dbupload/", "POST", DbAccess::kExclusive},
      {"/system/UpdateHistory/<id:pk>/", "DELETE", DbAccess::kExclusive},
      {"/system/init_db/", "GET", DbAccess::kExclusive},
      {"/system/tbmigrate/", "GET", DbAccess::kExclusive},
      {"/system/history_clear/", "GET", DbAccess::kExclusive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.pattern);
    rest::Route route{c.pattern, {c.method}, nullptr};
    EXPECT_EQ(request_class(route, c.method), c.expected);
  }
}

}  // namespace
}  // namespace vk::backend
