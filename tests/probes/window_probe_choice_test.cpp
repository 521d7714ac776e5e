#include "probes/window_probe_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vk::probes {
namespace {

using Globals = std::set<std::string>;

const Globals kSway17{"wl_compositor",       "wl_seat",
                      "xdg_wm_base",         "org_kde_kwin_idle",
                      "zwlr_layer_shell_v1", "zwlr_foreign_toplevel_manager_v1"};
const Globals kMutter{"wl_compositor", "wl_seat", "xdg_wm_base", "gtk_shell1",
                      "zwp_idle_inhibit_manager_v1"};
const Globals kKwin{"wl_compositor", "wl_seat", "xdg_wm_base", "org_kde_kwin_idle",
                    "org_kde_plasma_window_management"};
const Globals kWeston{"wl_compositor", "wl_seat", "xdg_wm_base", "weston_desktop_shell"};

const Globals kGnomeBus{"org.freedesktop.DBus", "org.gnome.Shell", "org.gnome.Mutter.IdleMonitor"};
const Globals kGnomeBusWithExtension{"org.freedesktop.DBus", "org.gnome.Shell",
                                     "org.vekaro.WindowProbe"};
const Globals kKdeBus{"org.freedesktop.DBus", "org.kde.KWin", "org.freedesktop.ScreenSaver"};

SessionFacts x11(std::string desktop) {
  return {"", ":0", std::move(desktop), std::nullopt, std::nullopt};
}
SessionFacts wayland(std::string desktop, std::optional<Globals> globals,
                     std::string x_display = ":0", std::optional<Globals> bus = std::nullopt) {
  return {"wayland-0", std::move(x_display), std::move(desktop), std::move(globals),
          std::move(bus)};
}

struct Case {
  const char* name;
  SessionFacts facts;
  WindowProbeKind kind;
  // Words the message must hold (what is missing, how to enable it).
  std::vector<std::string> says;
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChoiceTable : public ::testing::TestWithParam<Case> {};

TEST_P(ChoiceTable, PicksTheProbeAndSaysWhy) {
  const Case& c = GetParam();
  const WindowProbeChoice choice = choose_window_probe(c.facts);
  EXPECT_EQ(choice.kind, c.kind);
  EXPECT_FALSE(choice.message.empty());
  for (const auto& word : c.says) EXPECT_NE(choice.message.find(word), std::string::npos) << word;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ChoiceTable,
    ::testing::Values(
        // Under X11 nothing changes, whatever the desktop.
        Case{"X11Gnome", x11("GNOME"), WindowProbeKind::kX11, {"X11"}},
        Case{"X11NoDesktop", x11(""), WindowProbeKind::kX11, {}},
        // The compositor's offer decides, not its name.
        Case{"Sway", wayland("sway", kSway17), WindowProbeKind::kWlroots, {"sway"}},
        Case{"Hyprland", wayland("Hyprland", kSway17), WindowProbeKind::kWlroots, {"Hyprland"}},
        Case{"UnnamedWlroots", wayland("", kSway17, ""), WindowProbeKind::kWlroots, {}},
        // GNOME and KDE on Wayland: a clear message instead of XWayland's view.
        Case{"GnomeWayland",
             wayland("GNOME", kMutter),
             WindowProbeKind::kNone,
             {"GNOME", "GNOME on Xorg"}},
        Case{"UbuntuGnome",
             wayland("ubuntu:GNOME", kMutter),
             WindowProbeKind::kNone,
             {"GNOME on Xorg"}},
        Case{"Plasma", wayland("KDE", kKwin), WindowProbeKind::kNone, {"Plasma (X11)"}},
        // With the session bus: the shell extension, or a KWin script.
        Case{"GnomeWithExtension",
             wayland("ubuntu:GNOME", kMutter, ":0", kGnomeBusWithExtension),
             WindowProbeKind::kGnome,
             {"window-probe@ve-karo"}},
        Case{"GnomeExtensionNotRunning",
             wayland("GNOME", kMutter, ":0", kGnomeBus),
             WindowProbeKind::kGnome,
             {"gnome-extensions enable window-probe@ve-karo", "log out"}},
        Case{"PlasmaWithKwinOnTheBus",
             wayland("KDE", kKwin, ":0", kKdeBus),
             WindowProbeKind::kKwin,
             {"KWin script", "org.kde.kwin.Scripting"}},
        // A bus without the desktop's shell on it is no reason to guess.
        Case{"GnomeBusWithoutTheShell",
             wayland("GNOME", kMutter, ":0", Globals{"org.freedesktop.DBus"}),
             WindowProbeKind::kNone,
             {"GNOME on Xorg"}},
        // A wlroots compositor is read through its protocol, whatever the bus holds.
        Case{"SwayBesideAGnomeBus",
             wayland("sway", kSway17, ":0", kGnomeBus),
             WindowProbeKind::kWlroots,
             {}},
        // Another compositor without the protocol: names it and what to do.
        Case{"Weston",
             wayland("weston", kWeston),
             WindowProbeKind::kNone,
             {"weston", "zwlr_foreign_toplevel_manager_v1", "X11"}},
        // sway with the protocol turned off is not taken for working.
        Case{"SwayWithoutToplevels",
             wayland("sway", kWeston),
             WindowProbeKind::kNone,
             {"zwlr_foreign_toplevel_manager_v1"}},
        // A Wayland display that does not answer.
        Case{"StaleWaylandWithX",
             wayland("GNOME", std::nullopt),
             WindowProbeKind::kX11,
             {"does not answer"}},
        Case{"DeadWaylandNoX",
             wayland("sway", std::nullopt, ""),
             WindowProbeKind::kNone,
             {"wayland-0", "does not answer"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChoiceTable, DesktopNamesAreWholeListEntries) {
  // "GNOME-Flashback" is not GNOME Shell, and "xkde" is not KDE.
  EXPECT_EQ(choose_window_probe(wayland("xkde", kWeston)).message.find("Plasma"),
            std::string::npos);
  EXPECT_NE(choose_window_probe(wayland("Unity:GNOME-Flashback:GNOME", kMutter))
                .message.find("GNOME on Xorg"),
            std::string::npos);
}

TEST(RememberedChoice, KeepsTheLastChoice) {
  remember_window_probe_choice({WindowProbeKind::kNone, "first"});
  remember_window_probe_choice({WindowProbeKind::kWlroots, "second"});
  auto c = remembered_window_probe_choice();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->kind, WindowProbeKind::kWlroots);
  EXPECT_EQ(c->message, "second");
}

}  // namespace
}  // namespace vk::probes
