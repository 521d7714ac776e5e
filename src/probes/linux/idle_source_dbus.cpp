// The idle time of desktops that tell it on the session bus: GNOME's
// org.gnome.Mutter.IdleMonitor (GetIdletime, milliseconds) and the
// org.freedesktop.ScreenSaver of KDE Plasma (GetSessionIdleTime, which
// Plasma answers in milliseconds).
#include <systemd/sd-bus.h>

#include <cstring>
#include <string>

#include "probes/linux/idle_sources.h"
#include "probes/linux/session_bus.h"

namespace vk::probes {
namespace {

struct IdleCall {
  const char* service;
  const char* path;
  const char* interface;
  const char* member;
  char type;  // 't' or 'u'
};

constexpr IdleCall kMutter{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                           "org.gnome.Mutter.IdleMonitor", "GetIdletime", 't'};
constexpr IdleCall kScreenSaver{"org.freedesktop.ScreenSaver", "/ScreenSaver",
                                "org.freedesktop.ScreenSaver", "GetSessionIdleTime", 'u'};

class BusIdleSource final : public IdleSource {
 public:
  explicit BusIdleSource(const IdleCall& call) : call_(call) {
    try {
      bus_ = std::make_unique<SessionBus>();
    } catch (const SessionBusError& e) {
      throw InputListenerError(e.what());
    }
    idle_ms();  // a desktop that does not answer fails the start
  }

  bool user_active() override { return idle_ms() < static_cast<uint64_t>(kActiveWithin.count()); }

 private:
  uint64_t idle_ms() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_->get(), call_.service, call_.path, call_.interface,
                                     call_.member, &error, &reply, "");
    if (r < 0) {
      const std::string why = error.message != nullptr ? error.message : std::strerror(-r);
      sd_bus_error_free(&error);
      throw InputListenerError(std::string(call_.service) + " does not answer: " + why);
    }
    uint64_t ms = 0;
    int m = 0;
    if (call_.type == 't') {
      m = sd_bus_message_read(reply, "t", &ms);
    } else {
      uint32_t v = 0;
      m = sd_bus_message_read(reply, "u", &v);
      ms = v;
    }
    sd_bus_message_unref(reply);
    if (m < 0) throw InputListenerError(std::string(call_.service) + " answered in another form");
    return ms;
  }

  const IdleCall call_;
  std::unique_ptr<SessionBus> bus_;
};

}  // namespace

std::unique_ptr<IdleSource> make_mutter_idle_source() {
  return std::make_unique<BusIdleSource>(kMutter);
}

std::unique_ptr<IdleSource> make_screensaver_idle_source() {
  return std::make_unique<BusIdleSource>(kScreenSaver);
}

}  // namespace vk::probes
