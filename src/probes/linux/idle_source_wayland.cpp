// The idle signal of Wayland compositors: an idle notification of
// ext_idle_notifier_v1, or of the older org_kde_kwin_idle (sway 1.7, KWin),
// with a timeout of kActiveWithin. The compositor sends "idled" once that
// span passed without input and "resumed" at the next input; between the two
// the user is idle.
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "probes/linux/idle_sources.h"

namespace vk::probes {
namespace {

class WaylandIdleSource final : public IdleSource {
 public:
  explicit WaylandIdleSource(WaylandIdleProtocol protocol) : protocol_(protocol) {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) throw InputListenerError("cannot connect to the Wayland display");
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (wl_display_roundtrip(display_) < 0) {
      disconnect();
      throw InputListenerError("the Wayland display does not answer");
    }
    if (seat_ == nullptr || (ext_notifier_ == nullptr && kde_idle_ == nullptr)) {
      disconnect();
      throw InputListenerError(std::string("the Wayland compositor does not offer ") +
                               (protocol_ == WaylandIdleProtocol::kExtIdleNotify
                                    ? "ext_idle_notifier_v1"
                                    : "org_kde_kwin_idle") +
                               " with a seat");
    }
    const auto timeout = static_cast<uint32_t>(kActiveWithin.count());
    if (ext_notifier_ != nullptr) {
      ext_notification_ = ext_idle_notifier_v1_get_idle_notification(ext_notifier_, timeout, seat_);
      ext_idle_notification_v1_add_listener(ext_notification_, &kExtListener, this);
    } else {
      kde_timeout_ = org_kde_kwin_idle_get_idle_timeout(kde_idle_, seat_, timeout);
      org_kde_kwin_idle_timeout_add_listener(kde_timeout_, &kKdeListener, this);
    }
    if (wl_display_roundtrip(display_) < 0) {
      disconnect();
      throw InputListenerError("the Wayland display does not answer");
    }
  }
  ~WaylandIdleSource() override { disconnect(); }

  bool user_active() override {
    if (wl_display_roundtrip(display_) < 0) {
      throw InputListenerError("the connection to the Wayland compositor was lost (" +
                               std::string(std::strerror(wl_display_get_error(display_))) + ")");
    }
    const bool active = !idle_ || resumed_;
    resumed_ = false;
    return active;
  }

 private:
  void disconnect() {
    if (ext_notification_ != nullptr) ext_idle_notification_v1_destroy(ext_notification_);
    if (ext_notifier_ != nullptr) ext_idle_notifier_v1_destroy(ext_notifier_);
    if (kde_timeout_ != nullptr) org_kde_kwin_idle_timeout_release(kde_timeout_);
    if (kde_idle_ != nullptr) org_kde_kwin_idle_destroy(kde_idle_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
    ext_notification_ = nullptr;
    ext_notifier_ = nullptr;
    kde_timeout_ = nullptr;
    kde_idle_ = nullptr;
    seat_ = nullptr;
    registry_ = nullptr;
    display_ = nullptr;
  }

  static WaylandIdleSource* self(void* data) { return static_cast<WaylandIdleSource*>(data); }

  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t) {
    auto* p = self(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && p->seat_ == nullptr) {
      // The first seat: a desktop session has one.
      p->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (p->protocol_ == WaylandIdleProtocol::kExtIdleNotify &&
               std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
      p->ext_notifier_ = static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (p->protocol_ == WaylandIdleProtocol::kKdeIdle &&
               std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
      p->kde_idle_ = static_cast<org_kde_kwin_idle*>(
          wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    }
  }
  static void on_global_remove(void*, wl_registry*, uint32_t) {}

  void idled() { idle_ = true; }
  void resumed() {
    idle_ = false;
    resumed_ = true;
  }
  static void on_ext_idled(void* data, ext_idle_notification_v1*) { self(data)->idled(); }
  static void on_ext_resumed(void* data, ext_idle_notification_v1*) { self(data)->resumed(); }
  static void on_kde_idle(void* data, org_kde_kwin_idle_timeout*) { self(data)->idled(); }
  static void on_kde_resumed(void* data, org_kde_kwin_idle_timeout*) { self(data)->resumed(); }

  static constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};
  static constexpr ext_idle_notification_v1_listener kExtListener{on_ext_idled, on_ext_resumed};
  static constexpr org_kde_kwin_idle_timeout_listener kKdeListener{on_kde_idle, on_kde_resumed};

  const WaylandIdleProtocol protocol_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* ext_notifier_ = nullptr;
  ext_idle_notification_v1* ext_notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* kde_timeout_ = nullptr;
  // Until the compositor says otherwise the user counts as active: it sends
  // "idled" within kActiveWithin when no input comes.
  bool idle_ = false;
  bool resumed_ = false;  // a "resumed" since the last look
};

}  // namespace

std::unique_ptr<IdleSource> make_wayland_idle_source(WaylandIdleProtocol protocol) {
  return std::make_unique<WaylandIdleSource>(protocol);
}

}  // namespace vk::probes
