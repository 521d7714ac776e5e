// Stands in for the program as the port dialog's child: runs the real dialog
// and answers it from a script, noting what it saw.
//
//   port_dialog_stub NOTES ANSWERS --port-dialog PORT
//
// ANSWERS is comma-separated: "cancel" presses Cancel, "fail" exits with code 3
// before any dialog, anything else is typed into the field and OK pressed.
// Warning boxes are noted and closed. NOTES receives "title=", "initial=",
// "message=" and "warning=" lines.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>

#include "shell/qt/port_dialog.h"
#include "shell/qt/qt_app.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::ofstream notes(argv[1]);
  std::deque<QString> answers;
  for (const QString& a : QString(argv[2]).split(',')) answers.push_back(a);
  if (!answers.empty() && answers.front() == "fail") return 3;
  const int port = std::stoi(argv[4]);

  auto app = vk::shell::qt::make_application(argc, argv);
  bool described = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      notes << "warning=" << box->text().toStdString() << std::endl;
      box->accept();
      return;
    }
    auto* dialog = dynamic_cast<vk::shell::qt::PortDialog*>(w);
    if (dialog == nullptr || answers.empty()) return;
    auto* field = dialog->findChild<QLineEdit*>("port");
    if (!described) {
      described = true;
      notes << "title=" << dialog->windowTitle().toStdString() << std::endl;
      notes << "initial=" << field->text().toStdString() << std::endl;
      notes << "on_top=" << bool(dialog->windowFlags() & Qt::WindowStaysOnTopHint) << std::endl;
    }
    const QString answer = answers.front();
    answers.pop_front();
    // Queued, so that this timer is free to fire again inside the warning
    // box's own loop (a timer never re-enters its own slot).
    QMetaObject::invokeMethod(
        dialog,
        [dialog, field, answer] {
          if (answer == "cancel") {
            dialog->reject();
          } else {
            field->setText(answer);
            dialog->accept();
          }
        },
        Qt::QueuedConnection);
  });
  timer.start();
  return vk::shell::qt::run_port_dialog(port, std::cout);
}
