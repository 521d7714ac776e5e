#include "delivery/producer_settings.h"

#include <gtest/gtest.h>

#include "delivery/collecting_server.h"
#include "delivery/config_manager.h"
#include "delivery/file_event_producer.h"
#include "delivery/http_event_producer.h"
#include "delivery/queued_event_producer.h"
#include "delivery/stand_alone.h"
#include "delivery/test_support.h"
#include "testing/temp_dir.h"

namespace vk::delivery {
namespace {

namespace fs = std::filesystem;

TEST(ProducerSettings, EmbeddedRunsPostToTheLocalServerInUtcWithoutRotation) {
  auto s = embedded_producer_settings(9417);
  EXPECT_EQ(s.post_url, "http://127.0.0.1:9417/");
  EXPECT_EQ(s.time_zone, "UTC");
  EXPECT_EQ(s.ev_producer_class, "HttpEventProducerLocal");
  EXPECT_EQ(s.file_rotate, "None");
  // The queue belongs to the program's own server, not to one port of it.
  EXPECT_EQ(s.queue_dir, get_app_dir() / "queue" / "local");
  EXPECT_EQ(embedded_producer_settings(9500).queue_dir, s.queue_dir);
}

TEST(ProducerSettings, EachOtherTargetHasAQueueFolderOfItsOwn) {
  const fs::path data = "/data";
  EXPECT_EQ(target_queue_dir(data, "https://vk.example.org:8443/team/"),
            data / "queue" / "https___vk.example.org_8443_team_");
  EXPECT_NE(target_queue_dir(data, "http://a/"), target_queue_dir(data, "http://b/"));
}

class ProducerSelectionTest : public ::testing::Test {
 protected:
  // A stand-alone configuration naming `producer_class` and the test server.
  ConfigManager configure(const std::string& producer_class) {
    testing::write_text(config_dir() / "config.ini",
                        "[DEFAULT]\nEv_producer_class = " + producer_class + "\nPost_url = " +
                            server_.base_url() + "\nUser_name = " + CollectingServer::kUser +
                            "\nPassword = " + CollectingServer::kPassword +
                            "\nTime_zone = UTC\n[Audio]\nAUDIO_FILE_PREFIX = sound-\n");
    return ConfigManager(config_dir(), Platform::kLinux);
  }
  fs::path config_dir() const { return dir_ / "config"; }
  size_t logins() const { return server_.requests_to("account/api-login/").size(); }

  using CollectingServer = testing::CollectingServer;
  testing::TempDir dir_;
  CollectingServer server_;
};

TEST_F(ProducerSelectionTest, TheClassNameSelectsTheProducer) {
  struct Case {
    const char* producer_class;
    bool file;
    bool logs_in;
  } cases[] = {
      {"FileEventProducer", true, false},
      {"HttpEventProducer", false, true},
      {"HttpEventProducerLocal", false, false},
      {"SomethingElse", false, false},
  };
  for (const auto& c : cases) {
    auto config = configure(c.producer_class);
    auto settings = stand_alone_producer_settings(config);
    const size_t logins_before = logins();
    auto producer = create_producer(settings, "sound-");
    EXPECT_EQ(dynamic_cast<FileEventProducer*>(producer.get()) != nullptr, c.file)
        << c.producer_class;
    // Every HTTP producer of a run keeps its records in the data directory.
    auto* queued = dynamic_cast<QueuedEventProducer*>(producer.get());
    EXPECT_EQ(queued != nullptr, !c.file) << c.producer_class;
    EXPECT_EQ(settings.queue_dir, target_queue_dir(dir_.path(), server_.base_url()));
    EXPECT_EQ(logins() - logins_before, c.logs_in ? 1u : 0u) << c.producer_class;
    if (c.file) {
      auto* file = static_cast<FileEventProducer*>(producer.get());
      EXPECT_EQ(fs::path(file->file_name()).parent_path(), config_dir() / "data");
      EXPECT_EQ(fs::path(file->file_name()).filename().string().substr(0, 9), "vx-sound-");
    }
  }
}

TEST_F(ProducerSelectionTest, StandAloneDeliveryBuildsBothAndSignsOutAtTheEnd) {
  configure("HttpEventProducer");
  {
    StandAloneDelivery delivery(config_dir());
    EXPECT_EQ(server_.active_sessions(), 2);
    EXPECT_EQ(StandAloneDelivery::audio_file_prefix(delivery.config()), "sound-");
  }
  EXPECT_EQ(server_.active_sessions(), 0);
}

}  // namespace
}  // namespace vk::delivery
