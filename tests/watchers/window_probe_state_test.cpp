#include "watchers/window_probe_state.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace vk::awatch {
namespace {

TEST(WindowProbeState, NamesTheProbeAndKeepsTheMessageWhole) {
  const std::string message = "Windows are not recorded: choose \"GNOME on Xorg\" — ログイン画面";
  Json j = Json::parse(window_probe_state_json({WindowProbeKind::kNone, message}));
  EXPECT_EQ(j["probe"], "none");
  EXPECT_EQ(j["message"], message);
  EXPECT_EQ(Json::parse(window_probe_state_json({WindowProbeKind::kX11, "x"}))["probe"], "x11");
  EXPECT_EQ(Json::parse(window_probe_state_json({WindowProbeKind::kWlroots, "w"}))["probe"],
            "wlroots");
}

}  // namespace
}  // namespace vk::awatch
