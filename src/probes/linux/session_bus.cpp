#include "probes/linux/session_bus.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace vk::probes {

void throw_bus_error(const std::string& doing, int r) {
  throw SessionBusError(doing + ": " + std::strerror(-r));
}

SessionBus::SessionBus() {
  const int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    bus_ = nullptr;
    throw_bus_error("cannot reach the session bus", r);
  }
}

SessionBus::~SessionBus() {
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

std::optional<std::string> SessionBus::name_owner(const std::string& name) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int c =
      sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s", name.c_str());
  sd_bus_error_free(&error);
  if (c < 0) return std::nullopt;
  std::optional<std::string> answer;
  const char* text = nullptr;
  if (sd_bus_message_read(reply, "s", &text) >= 0 && text != nullptr) answer = text;
  sd_bus_message_unref(reply);
  return answer;
}

std::set<std::string> SessionBus::names() {
  char** list = nullptr;
  const int r = sd_bus_list_names(bus_, &list, nullptr);
  if (r < 0) throw_bus_error("cannot list the names on the session bus", r);
  std::set<std::string> out;
  for (char** p = list; p != nullptr && *p != nullptr; ++p) {
    out.insert(*p);
    free(*p);
  }
  free(list);
  return out;
}

std::optional<std::set<std::string>> session_bus_names() {
  try {
    SessionBus bus;
    return bus.names();
  } catch (const SessionBusError&) {
    return std::nullopt;
  }
}

}  // namespace vk::probes
