// GET /api/ext/window_probe/ answers the state the window watcher wrote, and
// nulls while there is none or it is not the watcher's.
#include <gtest/gtest.h>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

class WindowProbeViewTest : public ApiTest {
 protected:
  Json answer() {
    Reply r = get("/api/ext/window_probe/");
    EXPECT_EQ(r.status, 200);
    return r.json();
  }
};

TEST_F(WindowProbeViewTest, NullsBeforeAnyWatcherRan) {
  EXPECT_EQ(
      answer(),
      Json::parse(R"({"probe": null, "message": null, "input": null, "input_message": null})"));
}

TEST_F(WindowProbeViewTest, AnswersTheWatchersState) {
  write_text(paths().window_probe_state(),
             R"({"probe":"none","message":"GNOME on Wayland: choose \"GNOME on Xorg\""})");
  Json j = answer();
  EXPECT_EQ(j["probe"], "none");
  EXPECT_EQ(j["message"], "GNOME on Wayland: choose \"GNOME on Xorg\"");
  EXPECT_TRUE(j["input"].is_null());
  EXPECT_TRUE(j["input_message"].is_null());
}

TEST_F(WindowProbeViewTest, AnswersTheInputSourceBesideTheProbe) {
  write_text(
      paths().window_probe_state(),
      R"({"probe":"wlroots","message":"m","input":"org_kde_kwin_idle","input_message":"idle"})");
  Json j = answer();
  EXPECT_EQ(j["probe"], "wlroots");
  EXPECT_EQ(j["input"], "org_kde_kwin_idle");
  EXPECT_EQ(j["input_message"], "idle");
  // An input name without its message is not the watcher's.
  write_text(paths().window_probe_state(), R"({"probe":"wlroots","message":"m","input":"evdev"})");
  EXPECT_TRUE(answer()["input"].is_null());
}

TEST_F(WindowProbeViewTest, AFileThatIsNotTheWatchersGivesNulls) {
  for (const char* text : {"{not json", R"({"probe": 3, "message": "x"})", R"([1, 2])"}) {
    write_text(paths().window_probe_state(), text);
    EXPECT_TRUE(answer()["probe"].is_null()) << text;
  }
}

}  // namespace
}  // namespace vk::testing
