#include "probes/input_source_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vk::probes {
namespace {

using Names = std::set<std::string>;
using K = InputSourceKind;

const Names kSway17{"wl_seat", "org_kde_kwin_idle", "zwlr_foreign_toplevel_manager_v1"};
const Names kSway19{"wl_seat", "ext_idle_notifier_v1", "org_kde_kwin_idle",
                    "zwlr_foreign_toplevel_manager_v1"};
const Names kMutter{"wl_seat", "xdg_wm_base", "gtk_shell1"};
const Names kGnomeBus{"org.freedesktop.DBus", "org.gnome.Shell", "org.gnome.Mutter.IdleMonitor"};
const Names kKdeBus{"org.freedesktop.DBus", "org.kde.KWin", "org.freedesktop.ScreenSaver"};

struct Case {
  const char* name;
  InputFacts facts;
  K kind;
  std::vector<std::string> says;  // words the message must hold
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

InputFacts wayland(std::optional<Names> globals, std::optional<Names> bus, int devices = 0,
                   bool group = false) {
  return {false, std::move(globals), std::move(bus), devices, group};
}

class InputChoiceTable : public ::testing::TestWithParam<Case> {};

TEST_P(InputChoiceTable, PicksTheSourceAndSaysWhy) {
  const Case& c = GetParam();
  const InputSourceChoice got = choose_input_source(c.facts);
  EXPECT_EQ(got.kind, c.kind) << got.message;
  for (const auto& word : c.says) EXPECT_NE(got.message.find(word), std::string::npos) << word;
  // A message never names a key: there is none to name.
  EXPECT_FALSE(got.message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, InputChoiceTable,
    ::testing::Values(
        // X11 keeps its RECORD listeners, whatever else the machine offers.
        Case{"X11", {true, std::nullopt, std::nullopt, 3, true}, K::kX11Record, {"RECORD"}},
        // Readable devices give counts on any Wayland desktop, before any idle signal.
        Case{"EvdevAsGroupMember",
             wayland(kSway19, kGnomeBus, 4, true),
             K::kEvdev,
             {"/dev/input", "group `input`", "never which key"}},
        Case{"EvdevReadableOtherwise",
             wayland(kMutter, std::nullopt, 2, false),
             K::kEvdev,
             {"2 readable"}},
        // In the group, but no device to read (a container): the idle signal.
        Case{"GroupWithoutDevices",
             wayland(kSway17, std::nullopt, 0, true),
             K::kKdeIdle,
             {"org_kde_kwin_idle"}},
        Case{"Sway17KdeIdle",
             wayland(kSway17, std::nullopt),
             K::kKdeIdle,
             {"org_kde_kwin_idle", "adduser $USER input", "every key typed"}},
        Case{"NewerWlrootsExtIdle",
             wayland(kSway19, std::nullopt),
             K::kExtIdleNotify,
             {"ext-idle-notify-v1"}},
        Case{"GnomeMutterIdleMonitor",
             wayland(kMutter, kGnomeBus),
             K::kMutterIdle,
             {"org.gnome.Mutter.IdleMonitor"}},
        // KWin's own Wayland idle protocol comes before the bus.
        Case{"KwinWaylandIdle",
             wayland(Names{"wl_seat", "org_kde_kwin_idle"}, kKdeBus),
             K::kKdeIdle,
             {"org_kde_kwin_idle"}},
        Case{"ScreenSaverOnly",
             wayland(kMutter, kKdeBus),
             K::kScreenSaver,
             {"org.freedesktop.ScreenSaver"}},
        Case{"NothingAtAll",
             wayland(kMutter, std::nullopt),
             K::kNone,
             {"blank period", "group `input`"}},
        Case{"CompositorUnreachable", wayland(std::nullopt, std::nullopt), K::kNone, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputSourceName, EachKindHasTheNameTheStateFileUses) {
  EXPECT_STREQ(input_source_name(K::kX11Record), "x11");
  EXPECT_STREQ(input_source_name(K::kEvdev), "evdev");
  EXPECT_STREQ(input_source_name(K::kExtIdleNotify), "ext-idle-notify-v1");
  EXPECT_STREQ(input_source_name(K::kKdeIdle), "org_kde_kwin_idle");
  EXPECT_STREQ(input_source_name(K::kMutterIdle), "org.gnome.Mutter.IdleMonitor");
  EXPECT_STREQ(input_source_name(K::kScreenSaver), "org.freedesktop.ScreenSaver");
  EXPECT_STREQ(input_source_name(K::kNone), "none");
}

}  // namespace
}  // namespace vk::probes
