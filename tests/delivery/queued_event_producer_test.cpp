#include "delivery/queued_event_producer.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "delivery/collecting_server.h"
#include "delivery/test_support.h"
#include "testing/temp_dir.h"

namespace vk::delivery {
namespace {

using testing::at;
using testing::CollectingServer;
using namespace std::chrono_literals;
using Titles = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

constexpr const char* kActivity = "api/Activity/";
constexpr const char* kActivityBulk = "api/Activity/bulk/";

// Waits up to `limit` for `done`, looking every few milliseconds.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto deadline = SteadyClock::now() + limit;
  while (!done()) {
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::string url_at(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/vx/"; }

class QueuedProducerTest : public ::testing::Test {
 protected:
  std::unique_ptr<QueuedEventProducer> make(const std::string& url, bool multi = false) {
    DeliveryQueueOptions options;
    options.dir = dir_ / "queue";
    options.quit_deadline = 300ms;
    options.first_retry = 20ms;
    options.max_retry = 200ms;
    return std::make_unique<QueuedEventProducer>(
        url, "UTC", CollectingServer::kUser, CollectingServer::kPassword, multi, options, clock_);
  }
  void record(EventProducer& p, int minute, const std::string& title) {
    Instant start = at("2024-05-01T09:00:00Z") + std::chrono::minutes(minute);
    p.createEvent(RecorderData{start, 1, 2, 3, 4}, {"editor", title}, start + 30s);
  }
  // What waits on disk, read as the next run would.
  Titles waiting_on_disk() {
    RecordQueue q(dir_ / "queue" / "activity.jsonl");
    Titles out;
    for (const auto& r : q.records()) out.push_back(r["title"]);
    return out;
  }
  static Titles stored_titles(const CollectingServer& server) {
    Titles out;
    for (const auto& [path, body] : server.stored()) out.push_back(body["title"]);
    return out;
  }

  testing::TempDir dir_;
  testing::FakeClock clock_{at("2024-05-01T10:00:00Z")};
};

TEST_F(QueuedProducerTest, RecordsOutliveAProducerEndedWhileTheServerIsDownAndGoOutOnce) {
  const int port = testing::unused_port();
  ::testing::internal::CaptureStdout();
  {
    auto p = make(url_at(port));
    for (int i = 0; i < 3; ++i) record(*p, i, "r" + std::to_string(i));
    p->createBlankEvent(at("2024-05-01T09:30:00Z"));
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(waiting_on_disk(), (Titles{"r0", "r1", "r2", "blank"}));

  CollectingServer server(port, false);
  {
    auto p = make(url_at(port));  // no new record: the leftovers go on their own
    ASSERT_TRUE(eventually([&] { return p->request_pool().empty(); }));
  }
  EXPECT_EQ(stored_titles(server), (Titles{"r0", "r1", "r2", "blank"}));
  ASSERT_EQ(server.requests_to(kActivityBulk).size(), 1u);
  EXPECT_TRUE(waiting_on_disk().empty());

  const size_t requests = server.requests().size();
  { auto p = make(url_at(port)); }
  EXPECT_EQ(server.requests().size(), requests);  // nothing is sent again
}

TEST_F(QueuedProducerTest, TheWatchersCallReturnsAtOnceWhileTheServerNeverAnswers) {
  testing::BrokenServer hanging(testing::BrokenServer::Mode::kHang);
  auto p = make(hanging.base_url());
  const auto began = SteadyClock::now();
  for (int i = 0; i < 5; ++i) record(*p, i, "r" + std::to_string(i));
  EXPECT_LT(SteadyClock::now() - began, 2s);
  ASSERT_TRUE(eventually([&] { return hanging.connections() >= 1; }));
  EXPECT_EQ(p->request_pool().size(), 5u);

  const auto quitting = SteadyClock::now();
  ::testing::internal::CaptureStdout();
  p.reset();
  ::testing::internal::GetCapturedStdout();
  EXPECT_LT(SteadyClock::now() - quitting, 4s);  // the post under way is cut short
  EXPECT_EQ(waiting_on_disk(), (Titles{"r0", "r1", "r2", "r3", "r4"}));
}

TEST_F(QueuedProducerTest, AProducerTriesAgainOnItsOwnWhenTheServerComesBack) {
  const int port = testing::unused_port();
  testing::LogCapture log;
  ::testing::internal::CaptureStdout();
  auto p = make(url_at(port));
  record(*p, 0, "one");
  record(*p, 1, "two");
  // The list of both has failed at least once before the server starts.
  ASSERT_TRUE(eventually([&] { return log.has("error ConnectinError"); })) << log.all();
  CollectingServer server(port, false);
  ASSERT_TRUE(eventually([&] { return server.stored().size() == 2; }));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(stored_titles(server), (Titles{"one", "two"}));
  EXPECT_TRUE(eventually([&] { return p->request_pool().empty(); }));
}

TEST_F(QueuedProducerTest, AListRefusedAsAWholeGoesOneByOneAndOnlyTheRejectedRecordIsDropped) {
  {
    // Three records wait from a run whose server was down.
    ::testing::internal::CaptureStdout();
    auto p = make(url_at(testing::unused_port()));
    for (const char* t : {"a", "b", "c"}) record(*p, static_cast<int>(t[0] - 'a'), t);
    p.reset();
    ::testing::internal::GetCapturedStdout();
  }
  ASSERT_EQ(waiting_on_disk(), (Titles{"a", "b", "c"}));
  CollectingServer server(0, false);
  server.answer_next(400, R"([{},{"start_time":["already stored"]},{}])");  // the list
  server.answer_next(201);                                                  // a, stored below
  server.answer_next(400, R"({"start_time":["already stored"]})");          // b
  testing::LogCapture log;
  auto p = make(server.base_url());
  ASSERT_TRUE(eventually([&] { return p->request_pool().empty(); })) << log.all();
  EXPECT_EQ(server.requests_to(kActivityBulk).size(), 1u);
  auto singles = server.requests_to(kActivity);
  ASSERT_EQ(singles.size(), 3u);
  EXPECT_EQ(Json::parse(singles[2].body)["title"], "c");
  EXPECT_EQ(stored_titles(server), Titles{"c"});  // the forced 201 stores nothing itself
  EXPECT_TRUE(log.has("* BAD REQUEST *")) << log.all();
  EXPECT_TRUE(log.has("sending them one by one")) << log.all();
}

TEST_F(QueuedProducerTest, ARecordRejectedOnItsOwnIsDroppedAndOtherErrorsWait) {
  CollectingServer server(0, false);
  auto p = make(server.base_url());
  server.answer_next(400);
  record(*p, 0, "rejected");
  ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
  ASSERT_TRUE(eventually([&] { return p->request_pool().empty(); }));
  server.answer_next(500);
  record(*p, 1, "waits");
  ASSERT_TRUE(eventually([&] { return stored_titles(server) == Titles{"waits"}; }));
  EXPECT_TRUE(eventually([&] { return p->request_pool().empty(); }));
  EXPECT_EQ(server.requests_to(kActivity).size(), 3u);  // the 500 was tried again
}

TEST_F(QueuedProducerTest, AudioRecordsHaveAQueueOfTheirOwn) {
  const int port = testing::unused_port();
  ::testing::internal::CaptureStdout();
  {
    auto p = make(url_at(port));
    p->createAudioActivityEvent({"player", "song"}, at("2024-05-01T09:00:00Z"),
                                at("2024-05-01T09:01:00Z"));
    record(*p, 0, "window");
    EXPECT_EQ(p->request_pool().size(), 2u);
  }
  ::testing::internal::GetCapturedStdout();
  RecordQueue audio(dir_ / "queue" / "audio.jsonl");
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio.records()[0]["start_app"], "player");
  EXPECT_EQ(waiting_on_disk(), Titles{"window"});
}

TEST_F(QueuedProducerTest, InLogInModeAMissingSessionSignsInAgainBeforeTheNextPost) {
  CollectingServer server;
  auto p = make(server.base_url(), /*multi=*/true);
  ASSERT_EQ(server.requests_to("account/api-login/").size(), 1u);
  server.expire_sessions();
  record(*p, 0, "after expiry");
  ASSERT_TRUE(eventually([&] { return server.stored().size() == 1; }));
  EXPECT_EQ(server.requests_to("account/api-login/").size(), 2u);
  EXPECT_EQ(stored_titles(server), Titles{"after expiry"});
  p->close();
  EXPECT_EQ(server.active_sessions(), 0);
}

}  // namespace
}  // namespace vk::delivery
