#include "shell/qt/port_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>
#include <ostream>
#include <stdexcept>

#include "shell/child_signals.h"
#include "shell/port_input.h"
#include "shell/qt/qt_app.h"

namespace vk::shell::qt {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

void warn_box(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, q(port_dialog_title()), text);
}

}  // namespace

PortDialog::PortDialog(int current_port, Warn warn)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint),
      warn_(warn ? std::move(warn) : Warn(warn_box)) {
  setWindowTitle(q(port_dialog_title()));
  setModal(true);

  auto* message = new QLabel(q(port_dialog_message(current_port)), this);
  message->setObjectName("message");
  input_ = new QLineEdit(QString::number(current_port + 1), this);
  input_->setObjectName("port");
  input_->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &PortDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PortDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message);
  layout->addWidget(input_);
  layout->addWidget(buttons);
}

void PortDialog::accept() {
  auto check = check_port_input(input_->text().toStdString());
  if (!check.port) {
    warn_(this, q(check.refusal));
    input_->setFocus();
    input_->selectAll();
    return;
  }
  port_ = check.port;
  QDialog::accept();
}

int run_port_dialog(int current_port, std::ostream& out) {
  PortDialog dialog(current_port);
  // Placed once the window system has mapped it; a failed move is harmless.
  QTimer::singleShot(30, &dialog, [&dialog] {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      dialog.move(g.x() + g.width() / 2 + 150, g.y() + g.height() / 2 + 100);
    }
  });
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  const bool ok = dialog.exec() == QDialog::Accepted;
  out << port_answer_text(ok ? dialog.port() : std::nullopt);
  out.flush();
  return 0;
}

int port_dialog_main(int& argc, char** argv, int current_port) {
  unblock_quit_signals();
  auto app = make_application(argc, argv);
  return run_port_dialog(current_port, std::cout);
}

ChildProcessPortPrompt::ChildProcessPortPrompt(std::filesystem::path program,
                                               std::vector<std::string> leading_args)
    : program_(std::move(program)), leading_args_(std::move(leading_args)) {}

std::optional<int> ChildProcessPortPrompt::ask_new_port(int current_port) {
  QStringList args;
  for (const auto& a : leading_args_) args << q(a);
  args << kPortDialogFlag << QString::number(current_port);

  QProcess child;
  child.setProgram(q(program_.string()));
  child.setArguments(args);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QIODevice::ReadOnly);
  if (!child.waitForStarted(-1)) {
    throw std::runtime_error("could not start the port dialog: " +
                             child.errorString().toStdString());
  }
  child.waitForFinished(-1);
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    throw std::runtime_error("the port dialog failed (exit code " +
                             std::to_string(child.exitCode()) + ")");
  }
  return parse_port_answer(child.readAllStandardOutput().toStdString());
}

}  // namespace vk::shell::qt
