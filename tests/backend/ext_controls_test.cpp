// The dashboard's controls of the program: the state and pause of recording
// (/api/ext/recording/) and the start at log-in (/api/ext/autostart/).
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/api_test_support.h"
#include "common/recording_pause.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;

class RecordingViewTest : public ApiTest {
 protected:
  Json state() {
    Reply r = get("/api/ext/recording/");
    EXPECT_EQ(r.status, 200) << r.body;
    return r.json();
  }
  Reply pause(const Json& body) { return post_json("/api/ext/recording/", body); }
};

TEST_F(RecordingViewTest, WithoutWatchersNothingRecords) {
  EXPECT_EQ(state(), Json::parse(R"({"state": "stopped", "paused_since": null,
                                     "paused_until": null, "seconds_left": null})"));
}

TEST_F(RecordingViewTest, APauseHoldsForItsLengthAndEndsOnRequest) {
  write_recording_state(recording_state_file(paths().data_dir), true);
  EXPECT_EQ(state()["state"], "recording");

  struct Case {
    const char* length;
    std::int64_t min_left, max_left;
  };
  for (const Case& c :
       {Case{"15m", 895, 900}, Case{"1h", 3595, 3600}, Case{"tomorrow", 1, 24 * 3600}}) {
    SCOPED_TRACE(c.length);
    Reply r = pause({{"length", c.length}});
    ASSERT_EQ(r.status, 200) << r.body;
    Json j = r.json();
    EXPECT_EQ(j["state"], "paused");
    EXPECT_GE(j["seconds_left"].get<std::int64_t>(), c.min_left);
    EXPECT_LE(j["seconds_left"].get<std::int64_t>(), c.max_left);
    // The file the watchers read holds the same deadline.
    auto file_pause = read_pause(recording_pause_file(paths().data_dir),
                                 *parse_iso_input(j["paused_since"].get<std::string>()));
    ASSERT_TRUE(file_pause);
    EXPECT_EQ(format_iso(file_pause->until), j["paused_until"].get<std::string>());
    EXPECT_EQ(state()["paused_until"], j["paused_until"]);
  }
  Reply r = del("/api/ext/recording/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["state"], "recording");
  EXPECT_TRUE(r.json()["paused_until"].is_null());
  EXPECT_FALSE(fs::exists(recording_pause_file(paths().data_dir)));
}

TEST_F(RecordingViewTest, APauseEndsExactlyAtItsLengthOrAtTokyosMidnight) {
  write_recording_state(recording_state_file(paths().data_dir), true);
  const Instant at = *parse_iso_input("2024-05-01T23:59:59.250+09:00");
  stop_clock_at(at);
  struct Case {
    const char* length;
    const char* until;
    std::int64_t left;
  };
  for (const Case& c : {Case{"15m", "2024-05-02T00:14:59.250000+09:00", 900},
                        Case{"1h", "2024-05-02T00:59:59.250000+09:00", 3600},
                        Case{"tomorrow", "2024-05-02T00:00:00+09:00", 1}}) {
    SCOPED_TRACE(c.length);
    Json j = pause({{"length", c.length}}).json();
    EXPECT_EQ(j["paused_since"], format_iso(at));
    EXPECT_EQ(j["paused_until"], c.until);
    EXPECT_EQ(j["seconds_left"], c.left);
  }
  // Later, the same pause with less left; past its end, recording again.
  stop_clock_at(at + std::chrono::milliseconds(500));
  EXPECT_EQ(state()["seconds_left"], 1);
  stop_clock_at(at + std::chrono::seconds(1));
  EXPECT_EQ(state()["state"], "recording");
}

TEST_F(RecordingViewTest, AnUnknownLengthIsRefusedAndChangesNothing) {
  for (const Json& body : {Json::parse(R"({"length": "2h"})"), Json::parse(R"({"length": 15})"),
                           Json::parse(R"({})"), Json::parse(R"([1])")}) {
    Reply r = pause(body);
    EXPECT_EQ(r.status, 400) << body.dump();
    EXPECT_TRUE(r.json()["detail"].is_string());
  }
  EXPECT_FALSE(fs::exists(recording_pause_file(paths().data_dir)));
}

TEST_F(RecordingViewTest, APauseWhoseDeadlinePassedIsOver) {
  write_recording_state(recording_state_file(paths().data_dir), true);
  write_text(recording_pause_file(paths().data_dir),
             R"({"since":"2024-05-01 00:00:00","until":"2024-05-01 00:15:00"})");
  EXPECT_EQ(state()["state"], "recording");
}

class AutostartViewTest : public ApiTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    ApiTest::SetUp();
  }
  void TearDown() override {
    ApiTest::TearDown();
    ::unsetenv("XDG_CONFIG_HOME");
  }
  TempDir config_;
  fs::path entry_ = config_.path() / "autostart" / "ve-karo.desktop";
};

TEST_F(AutostartViewTest, TheSwitchAddsAndRemovesTheDesktopEntry) {
  Reply r = get("/api/ext/autostart/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["enabled"], false);
  EXPECT_EQ(r.json()["location"], entry_.string());

  r = put_json("/api/ext/autostart/", {{"enabled", true}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["enabled"], true);
  const std::string text = read_text(entry_);
  // The entry starts this very executable (the test's own, here).
  EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(get("/api/ext/autostart/").json()["enabled"], true);

  r = put_json("/api/ext/autostart/", {{"enabled", false}});
  EXPECT_EQ(r.json()["enabled"], false);
  EXPECT_FALSE(fs::exists(entry_));
}

TEST_F(AutostartViewTest, AnythingButABooleanIsRefused) {
  for (const Json& body : {Json::parse(R"({"enabled": "yes"})"), Json::parse(R"({})"),
                           Json::parse(R"({"enabled": 1})")}) {
    EXPECT_EQ(put_json("/api/ext/autostart/", body).status, 400) << body.dump();
  }
  EXPECT_FALSE(fs::exists(entry_));
}

TEST_F(AutostartViewTest, AnEntryThatCannotBeWrittenAnswersWhy) {
  write_text(config_.path() / "autostart", "a file where the folder should be");
  Reply r = put_json("/api/ext/autostart/", {{"enabled", true}});
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.json()["detail"].get<std::string>().find("自動起動を変更できませんでした"),
            std::string::npos);
}

}  // namespace
}  // namespace vk::testing
