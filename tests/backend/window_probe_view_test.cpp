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
  EXPECT_EQ(answer(), Json::parse(R"({"probe": null, "message": null})"));
}

TEST_F(WindowProbeViewTest, AnswersTheWatchersState) {
  write_text(paths().window_probe_state(),
             R"({"probe":"none","message":"GNOME on Wayland: choose \"GNOME on Xorg\""})");
  Json j = answer();
  EXPECT_EQ(j["probe"], "none");
  EXPECT_EQ(j["message"], "GNOME on Wayland: choose \"GNOME on Xorg\"");
}

TEST_F(WindowProbeViewTest, AFileThatIsNotTheWatchersGivesNulls) {
  for (const char* text : {"{not json", R"({"probe": 3, "message": "x"})", R"([1, 2])"}) {
    write_text(paths().window_probe_state(), text);
    EXPECT_TRUE(answer()["probe"].is_null()) << text;
  }
}

}  // namespace
}  // namespace vk::testing
