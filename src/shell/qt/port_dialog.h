// The port-conflict dialog, shown by a child process of its own (the program
// started with kPortDialogFlag), and the prompt that starts that child.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/port.h"

class QLineEdit;

namespace vk::shell::qt {

// A modal integer input: refuses, with a warning, anything but a whole number
// from 1024 to 65535 and then stays open.
class PortDialog : public QDialog {
 public:
  // Shows a refusal to the user; by default a modal warning box.
  using Warn = std::function<void(QWidget* parent, const QString& text)>;

  explicit PortDialog(int current_port, Warn warn = {});

  // The accepted port; nothing before OK or after Cancel.
  std::optional<int> port() const { return port_; }

  void accept() override;

 private:
  QLineEdit* input_;
  Warn warn_;
  std::optional<int> port_;
};

// The child's side: shows the dialog, top-most, and writes the answer to
// `out` (see port_answer_text). Needs a QApplication. Answers the exit code.
int run_port_dialog(int current_port, std::ostream& out);

// The whole child process: signals as for any program, the application, the
// dialog, the answer on standard output.
int port_dialog_main(int& argc, char** argv, int current_port);

// Asks in a child process: `program` started with `leading_args`, then
// kPortDialogFlag and the current port. The main thread blocks until the child
// ends. Throws std::runtime_error when the child cannot be started or fails,
// so that a broken dialog is never taken for a cancel.
class ChildProcessPortPrompt final : public bootstrap::PortPrompt {
 public:
  explicit ChildProcessPortPrompt(std::filesystem::path program,
                                  std::vector<std::string> leading_args = {});
  std::optional<int> ask_new_port(int current_port) override;

 private:
  std::filesystem::path program_;
  std::vector<std::string> leading_args_;
};

}  // namespace vk::shell::qt
