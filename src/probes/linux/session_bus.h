// The user's session bus through sd-bus (libsystemd), for the probes of
// desktops that answer there (GNOME Shell, KWin). sd-bus errors become
// SessionBusError here.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

struct sd_bus;

namespace vk::probes {

class SessionBusError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection to the session bus (DBUS_SESSION_BUS_ADDRESS, else the
// user's bus in XDG_RUNTIME_DIR). Thread rule: one thread at a time.
class SessionBus {
 public:
  // Throws SessionBusError when the bus cannot be reached.
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  sd_bus* get() const { return bus_; }
  // The unique name of the connection owning `name`; nothing when none does.
  std::optional<std::string> name_owner(const std::string& name);
  // The names on the bus.
  std::set<std::string> names();

 private:
  sd_bus* bus_ = nullptr;
};

// The text of a negative sd-bus return code, with what was being done.
[[noreturn]] void throw_bus_error(const std::string& doing, int r);

// The names on the session bus; nothing when it cannot be reached.
std::optional<std::set<std::string>> session_bus_names();

}  // namespace vk::probes
