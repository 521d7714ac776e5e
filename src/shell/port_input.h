// The texts and the input check of the port-conflict dialog, kept apart from
// the widgets so they are testable without a display.
#pragma once

#include <optional>
#include <string>

namespace vk::shell {

inline constexpr int kMinPortInput = 1024;
inline constexpr int kMaxPortInput = 65535;

// The flag that makes the program show only the port dialog for the port
// that follows it, and write the answer to its standard output.
inline constexpr const char* kPortDialogFlag = "--port-dialog";

std::string port_dialog_title();
std::string port_dialog_message(int current_port);

struct PortInputCheck {
  std::optional<int> port;  // set when the text is accepted
  std::string refusal;      // the warning to show otherwise
};

// Accepts a whole number from 1024 to 65535 (surrounding blanks allowed).
PortInputCheck check_port_input(const std::string& text);

// The child's answer on its standard output: the port and a line end, or
// nothing when the user cancelled.
std::string port_answer_text(std::optional<int> port);
// Reads that answer back; anything but a port in range counts as a cancel.
std::optional<int> parse_port_answer(const std::string& output);

}  // namespace vk::shell
