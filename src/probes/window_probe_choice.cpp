#include "probes/window_probe_choice.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

namespace vk::probes {
namespace {

constexpr std::string_view kForeignToplevel = "zwlr_foreign_toplevel_manager_v1";

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool desktop_is(const std::string& desktops, std::string_view name) {
  const std::string all = lower(desktops);
  std::string_view rest = all;
  while (true) {
    const auto colon = rest.find(':');
    if (rest.substr(0, colon) == name) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool on_bus(const SessionFacts& f, std::string_view name) {
  return f.bus_names && f.bus_names->contains(std::string(name));
}

bool offers(const SessionFacts& f, std::string_view global) {
  return f.wayland_globals && f.wayland_globals->contains(std::string(global));
}

std::string desktop_name(const SessionFacts& f) {
  return f.current_desktop.empty() ? "this Wayland compositor" : f.current_desktop;
}

std::mutex& choice_mu() {
  static std::mutex mu;
  return mu;
}
std::optional<WindowProbeChoice>& remembered() {
  static std::optional<WindowProbeChoice> choice;  // guarded by choice_mu()
  return choice;
}

}  // namespace

void remember_window_probe_choice(const WindowProbeChoice& choice) {
  std::lock_guard lock(choice_mu());
  remembered() = choice;
}

std::optional<WindowProbeChoice> remembered_window_probe_choice() {
  std::lock_guard lock(choice_mu());
  return remembered();
}

WindowProbeChoice choose_window_probe(const SessionFacts& f) {
  if (f.wayland_display.empty()) {
    return {WindowProbeKind::kX11, "X11 session: the active window is read from the X display"};
  }
  if (!f.wayland_globals) {
    // A variable left over from another session names a compositor that is
    // not there; an X display that answers is then the session's own.
    if (!f.x_display.empty()) {
      return {WindowProbeKind::kX11, "the Wayland display '" + f.wayland_display +
                                         "' does not answer; the active window is read from "
                                         "the X display"};
    }
    return {WindowProbeKind::kNone,
            "Windows are not recorded: the Wayland display '" + f.wayland_display +
                "' does not answer and there is no X display. Start Ve-Karo inside your "
                "desktop session."};
  }
  if (offers(f, kForeignToplevel)) {
    return {WindowProbeKind::kWlroots, "Wayland session (" + desktop_name(f) +
                                           "): the active window is read through "
                                           "zwlr_foreign_toplevel_manager_v1"};
  }
  if (desktop_is(f.current_desktop, "gnome") && on_bus(f, "org.gnome.Shell")) {
    std::string message = kGnomeProbeChosen;
    if (!on_bus(f, "org.vekaro.WindowProbe")) {
      message +=
          ". Windows are not recorded until it runs: enable it with `gnome-extensions "
          "enable window-probe@ve-karo` (if it says the extension does not exist, log out and "
          "in again first)";
    }
    return {WindowProbeKind::kGnome, message};
  }
  if (desktop_is(f.current_desktop, "kde") && on_bus(f, "org.kde.KWin")) {
    return {WindowProbeKind::kKwin,
            "Wayland session (KDE Plasma): the active window is reported by a KWin script that "
            "Ve-Karo loads through org.kde.kwin.Scripting"};
  }
  if (desktop_is(f.current_desktop, "gnome")) {
    return {WindowProbeKind::kNone,
            "Windows are not recorded: GNOME on Wayland shows the window in front only through "
            "Ve-Karo's shell extension on the session bus, and the session bus or GNOME Shell "
            "on it cannot be reached. Start Ve-Karo inside your desktop session, or choose "
            "\"GNOME on Xorg\" on the log-in screen (the gear button)."};
  }
  if (desktop_is(f.current_desktop, "kde")) {
    return {WindowProbeKind::kNone,
            "Windows are not recorded: KDE Plasma on Wayland shows the window in front only to "
            "a KWin script, and KWin cannot be reached on the session bus. Start Ve-Karo inside "
            "your desktop session, or choose \"Plasma (X11)\" on the log-in screen."};
  }
  return {WindowProbeKind::kNone,
          "Windows are not recorded: " + desktop_name(f) +
              " does not offer the foreign-toplevel protocol "
              "(zwlr_foreign_toplevel_manager_v1) through which Ve-Karo reads the window in "
              "front. Compositors built on wlroots (sway, Hyprland, river, labwc, Wayfire) offer "
              "it; enable it in your compositor if it can, or log in to an X11 session."};
}

}  // namespace vk::probes
