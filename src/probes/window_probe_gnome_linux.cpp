// The window probe of GNOME Shell on Wayland. Mutter shows the focused window
// to no client; Ve-Karo's GNOME Shell extension (packaging/gnome-shell/) runs
// inside the shell and answers on the session bus:
//   org.vekaro.WindowProbe /org/vekaro/WindowProbe
//   org.vekaro.WindowProbe1.GetActiveWindow() -> (title, wm_class, app_id, pid)
//   title: the focused window's title, first line.
//   app:   the executable name of its process, else the program of its app
//          id's desktop entry, else its WM class.
#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

#include "common/text.h"
#include "probes/app_id_name.h"
#include "probes/process_name_linux.h"
#include "probes/session_bus_linux.h"
#include "probes/window_probes_linux.h"

namespace vk::awatch {
namespace {

constexpr const char* kService = "org.vekaro.WindowProbe";
constexpr const char* kShell = "org.gnome.Shell";

class GnomeWindowProbe final : public WindowProbe {
 public:
  WindowSample get_window_info() override {
    try {
      if (!bus_) bus_ = std::make_unique<SessionBus>();
      return ask();
    } catch (const SessionBusError& e) {
      bus_.reset();  // connect anew at the next call
      throw WindowProbeError(e.what());
    }
  }

 private:
  WindowSample ask() {
    // Only the shell itself may answer: the extension's name must be owned
    // by the connection that owns the shell's.
    const auto owner = bus_->name_owner(kService);
    if (!owner) throw WindowProbeError(kGnomeExtensionMissing);
    if (owner != bus_->name_owner(kShell)) {
      throw WindowProbeError(std::string(kService) +
                             " is owned by a program other than GNOME Shell");
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r =
        sd_bus_call_method(bus_->get(), kService, "/org/vekaro/WindowProbe",
                           "org.vekaro.WindowProbe1", "GetActiveWindow", &error, &reply, "");
    if (r < 0) {
      const std::string why = error.message != nullptr ? error.message : std::strerror(-r);
      sd_bus_error_free(&error);
      throw WindowProbeError("the Ve-Karo GNOME Shell extension did not answer: " + why);
    }
    const char *title = nullptr, *wm_class = nullptr, *app_id = nullptr;
    uint32_t pid = 0;
    const int m = sd_bus_message_read(reply, "sssu", &title, &wm_class, &app_id, &pid);
    WindowSample s;
    std::string cls, id;
    if (m >= 0) {
      s.title = std::string(text::first_line(text::replace_invalid_utf8(title)));
      cls = text::replace_invalid_utf8(wm_class);
      id = text::replace_invalid_utf8(app_id);
    }
    // The shell names a window without a desktop entry "window:<n>": no app
    // id at all (extensions of earlier releases passed it on).
    if (id.rfind("window:", 0) == 0) id.clear();
    sd_bus_message_unref(reply);
    if (m < 0) throw WindowProbeError("the GNOME Shell extension answered in another form");
    if (auto exe = process_executable_name(pid)) {
      s.app = *exe;
    } else if (!id.empty()) {
      s.app = app_name_for_app_id(id, desktop_entry_dirs());
    } else {
      s.app = cls;
    }
    if (s.app.empty() && s.title.empty()) throw WindowProbeError("no window is active");
    if (s.app.empty()) throw WindowProbeError("the active window names no application");
    return s;
  }

  std::unique_ptr<SessionBus> bus_;
};

}  // namespace

std::unique_ptr<WindowProbe> make_gnome_window_probe() {
  return std::make_unique<GnomeWindowProbe>();
}

}  // namespace vk::awatch
