#include "watchers/window_probe_state.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace vk::watchers {
namespace {

TEST(WindowProbeState, NamesTheProbeAndKeepsTheMessageWhole) {
  const std::string message = "Windows are not recorded: choose \"GNOME on Xorg\" — ログイン画面";
  Json j = Json::parse(window_probe_state_json({probes::WindowProbeKind::kNone, message}));
  EXPECT_EQ(j["probe"], "none");
  EXPECT_EQ(j["message"], message);
  EXPECT_EQ(Json::parse(window_probe_state_json({probes::WindowProbeKind::kX11, "x"}))["probe"],
            "x11");
  EXPECT_EQ(Json::parse(window_probe_state_json({probes::WindowProbeKind::kWlroots, "w"}))["probe"],
            "wlroots");
  EXPECT_FALSE(j.contains("input"));
}

TEST(WindowProbeState, NamesTheInputSourceBesideTheProbe) {
  Json j = Json::parse(window_probe_state_json(
      {probes::WindowProbeKind::kWlroots, "w"},
      probes::InputSourceChoice{probes::InputSourceKind::kKdeIdle, "idle 信号"}));
  EXPECT_EQ(j["probe"], "wlroots");
  EXPECT_EQ(j["input"], "org_kde_kwin_idle");
  EXPECT_EQ(j["input_message"], "idle 信号");
}

}  // namespace
}  // namespace vk::watchers
