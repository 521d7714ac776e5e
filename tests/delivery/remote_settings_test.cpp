#include "delivery/remote_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "delivery/collecting_server.h"
#include "delivery/test_support.h"

namespace vk::delivery {
namespace {

using testing::CollectingServer;

class RemoteSettingsTest : public ::testing::Test {
 protected:
  RemoteSettings settings() { return RemoteSettings(server_.base_url(), "", "", false); }
  std::string target() const { return server_.base_url() + "settings/"; }
  CollectingServer server_{0, false};
};

TEST_F(RemoteSettingsTest, AsksWithTheKindAndTheProcessIdAndAnswersTheJson) {
  server_.set_settings(Json{{"Poll_time", 0.5}, {"RETRY_INTERVAL", 50}});
  auto json = settings().get_settings(target(), "audio");
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["Poll_time"], 0.5);
  auto seen = server_.requests_to("settings/");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].query, "file=audio&process_id=" + std::to_string(::getpid()));
}

TEST_F(RemoteSettingsTest, TheStatusIsNotExaminedButABodyThatIsNotJsonFails) {
  server_.set_settings(Json{{"detail", "broken"}}, 500);
  auto json = settings().get_settings(target(), "audio");
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["detail"], "broken");
  server_.set_settings(Json("<html>not json</html>"));
  EXPECT_THROW(settings().get_settings(target(), "audio"), std::runtime_error);
}

TEST_F(RemoteSettingsTest, NoConnectionAnswersNothingAndLogs) {
  testing::LogCapture log;
  const std::string down = "http://127.0.0.1:" + std::to_string(testing::unused_port()) + "/";
  RemoteSettings s(down, "", "", false);
  EXPECT_FALSE(s.get_settings(down + "api/Activity/DaemonSettings/1/", "audio").has_value());
  EXPECT_TRUE(log.has("error ConnectinError")) << log.all();
}

TEST_F(RemoteSettingsTest, ASessionInLogInModeSignsInAndOut) {
  CollectingServer remote;
  RemoteSettings s(remote.base_url(), CollectingServer::kUser, CollectingServer::kPassword, true);
  EXPECT_TRUE(s.hasSession());
  EXPECT_EQ(remote.active_sessions(), 1);
  EXPECT_TRUE(s.getSession());
  EXPECT_EQ(remote.active_sessions(), 2);  // a second log-in is a new session
  s.close();
  EXPECT_FALSE(s.hasSession());
  EXPECT_EQ(remote.active_sessions(), 1);
}

}  // namespace
}  // namespace vk::delivery
