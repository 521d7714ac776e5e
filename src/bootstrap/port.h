// The TCP port of the local server: remembered in the port file, tested by a
// bind before use, and chosen anew by the user on a conflict.
// Runs on the main thread during start-up.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace vk::bootstrap {

inline constexpr int DEFAULT_PORT = 9416;

// Asks the user for another port after `current_port` could not be bound.
class PortPrompt {
 public:
  virtual ~PortPrompt() = default;
  // The chosen port, or nothing when the user cancelled.
  virtual std::optional<int> ask_new_port(int current_port) = 0;
};

// Raised where no user can be asked (headless): the port is taken.
class PortUnavailableError : public std::runtime_error {
 public:
  PortUnavailableError(int port, const std::filesystem::path& port_file);
  int port() const { return port_; }

 private:
  int port_;
};

// A prompt for runs without dialogs: throws PortUnavailableError.
class HeadlessPortPrompt final : public PortPrompt {
 public:
  explicit HeadlessPortPrompt(std::filesystem::path port_file) : port_file_(std::move(port_file)) {}
  std::optional<int> ask_new_port(int current_port) override;

 private:
  std::filesystem::path port_file_;
};

// The remembered port, or DEFAULT_PORT when the file is missing, unreadable,
// not a JSON object, or its "port" is not a whole number from 1 to 65535.
int load_port(const std::filesystem::path& port_file);

// Writes {"port": N} (no line end). A failure is logged as a warning.
void save_port(const std::filesystem::path& port_file, int port);

// True when a TCP socket can be bound to 127.0.0.1:port with SO_REUSEADDR, as
// the server binds: false while any socket listens on the port, true while
// only connections of an ended run linger there (TIME_WAIT).
bool can_bind(int port);

// The first bindable port starting with `port`, asking `prompt` after each
// failure and remembering each answer before it is tested. Nothing when the
// user cancelled.
std::optional<int> check_port(int port, const std::filesystem::path& port_file, PortPrompt& prompt);

// check_port(load_port(port_file)); on a cancel it logs the warning and
// answers nothing (the caller ends the process with exit code 0).
std::optional<int> get_server_port(const std::filesystem::path& port_file, PortPrompt& prompt);

}  // namespace vk::bootstrap
