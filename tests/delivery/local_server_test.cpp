// The producers against the program's own server: what they send is what it
// stores.
#include <gtest/gtest.h>

#include <thread>

#include "backend/api_test_support.h"
#include "backend/server.h"
#include "common/files.h"
#include "delivery/http_event_producer.h"
#include "delivery/queued_event_producer.h"
#include "delivery/record_bodies.h"
#include "delivery/record_values.h"
#include "delivery/remote_settings.h"
#include "delivery/test_support.h"

namespace vk::delivery {
namespace {

using testing::at;
using namespace std::chrono_literals;

class LocalServerDeliveryTest : public testing::ApiTest {
 protected:
  std::unique_ptr<HttpEventProducer> make() {
    return std::make_unique<HttpEventProducer>(url("/"), "UTC", "", "", false, clock_);
  }
  void record(HttpEventProducer& p, int minute, const std::string& app = "editor") {
    Instant start = at("2024-05-01T09:00:00Z") + std::chrono::minutes(minute);
    p.createEvent(RecorderData{start, 10.5, 2, 3, 4}, {app, "doc"}, start + 30s);
  }
  testing::FakeClock clock_{at("2024-05-01T12:00:00Z")};
};

TEST_F(LocalServerDeliveryTest, TheServerStoresEveryKindOfRecord) {
  testing::LogCapture log;
  auto p = make();
  record(*p, 0);
  p->createBlankEvent(at("2024-05-01T11:00:00.25Z"));
  p->createAudioActivityEvent({"player", ""}, at("2024-05-01T08:59:55Z"),
                              at("2024-05-01T09:00:15Z"));
  EXPECT_TRUE(p->request_pool().empty()) << log.all();
  EXPECT_EQ(count_rows("activities_activity"), 2);
  EXPECT_EQ(query_text("SELECT start_time || ' ' || duration || ' ' || distance_x || ' ' || title "
                       "FROM activities_activity WHERE app = 'editor'"),
            "2024-05-01 09:00:00 30 10.5 doc");
  EXPECT_EQ(query_text("SELECT start_time || ' ' || duration FROM activities_activity "
                       "WHERE app = 'blank'"),
            "2024-05-01 11:00:00.250000 3599");
  EXPECT_EQ(query_text("SELECT start_title || ' ' || duration || ' ' || longest_app "
                       "FROM activities_audioactivity"),
            "NONE 20 editor");
}

TEST_F(LocalServerDeliveryTest, ARecordTheServerRefusesIsDroppedAndItsAnswerLogged) {
  testing::LogCapture log;
  auto p = make();
  record(*p, 0, std::string(129, 'a'));  // longer than an application name may be
  EXPECT_TRUE(p->request_pool().empty());
  EXPECT_TRUE(log.has("* BAD REQUEST *")) << log.all();
  EXPECT_TRUE(log.has("app")) << log.all();
  EXPECT_EQ(count_rows("activities_activity"), 0);
}

TEST_F(LocalServerDeliveryTest, RecordsPooledWhileTheServerIsDownAreStoredInBulkWhenItIsBack) {
  const int server_port = port();
  auto window = make();
  auto audio = make();
  // A server stopped before its loop began would keep its port bound: make
  // sure it serves before stopping it.
  ASSERT_EQ(get("/api/").status, 200);
  stop_server();
  ::testing::internal::CaptureStdout();
  record(*window, 0);
  record(*window, 1);
  audio->createAudioActivityEvent({"player", "song"}, at("2024-05-01T09:00:05Z"),
                                  at("2024-05-01T09:00:25Z"));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(window->request_pool().size(), 2u);
  EXPECT_EQ(audio->request_pool().size(), 1u);

  backend::Server again(paths());
  std::string error;
  ASSERT_TRUE(again.bind(server_port, &error)) << error;
  std::thread serving([&] { again.run(); });
  record(*window, 2);
  audio->flushEvents();
  again.stop();
  serving.join();

  EXPECT_TRUE(window->request_pool().empty());
  EXPECT_TRUE(audio->request_pool().empty());
  EXPECT_EQ(count_rows("activities_activity"), 3);
  EXPECT_EQ(count_rows("activities_audioactivity"), 1);
}

// The server stored a list, but the run ended before the queue lost it: the
// next run sends the list again together with a record that is new.
TEST_F(LocalServerDeliveryTest, RecordsSentAgainAfterACrashAreStoredOnce) {
  auto sent = make();
  record(*sent, 0);
  record(*sent, 1);
  const Instant audio_start = at("2024-05-01T09:00:05Z");
  sent->createAudioActivityEvent({"player", "song"}, audio_start, audio_start + 20s);
  ASSERT_EQ(count_rows("activities_activity"), 2);
  ASSERT_EQ(count_rows("activities_audioactivity"), 1);

  const auto dir = paths().data_dir / "queue" / "local";
  const auto utc = find_zone("UTC");
  {
    RecordQueue activity(dir / "activity.jsonl");
    for (int minute : {0, 1, 2}) {
      Instant start = at("2024-05-01T09:00:00Z") + std::chrono::minutes(minute);
      activity.append(activity_body(RecorderData{start, 10.5, 2, 3, 4}, {"editor", "doc"},
                                    start + 30s, clock_.now(), utc));
    }
    RecordQueue audio(dir / "audio.jsonl");
    audio.append(audio_body({"player", "song"}, audio_start, audio_start + 20s, utc));
  }

  testing::LogCapture log;
  for (RecordPath own : {RecordPath::kActivity, RecordPath::kAudio}) {
    DeliveryQueueOptions options;
    options.dir = dir;
    options.own = own;
    QueuedEventProducer again(url("/"), "UTC", "", "", false, options, clock_);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!again.request_pool().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(again.request_pool().empty()) << log.all();
  }
  EXPECT_EQ(count_rows("activities_activity"), 3);
  EXPECT_EQ(query_text("SELECT count(DISTINCT start_time) FROM activities_activity"), "3");
  EXPECT_EQ(count_rows("activities_audioactivity"), 1);
  EXPECT_TRUE(log.has("sending them one by one")) << log.all();
}

TEST_F(LocalServerDeliveryTest, RemoteSettingsReadTheAudioSettingsFile) {
  std::filesystem::create_directories(paths().config_dir());
  write_file_atomic(paths().audio_settings(),
                    read_file(testing::resource_dir() / "media" / "audio_settings.json"));
  RemoteSettings settings(url("/"), "", "", false);
  auto json = settings.get_settings(url("/api/Activity/DaemonSettings/1/"), "audio");
  ASSERT_TRUE(json && json->is_object());
  EXPECT_EQ((*json)["Poll_time"], 0.2);
  EXPECT_EQ((*json)["RETRY_INTERVAL"], 50);
}

}  // namespace
}  // namespace vk::delivery
