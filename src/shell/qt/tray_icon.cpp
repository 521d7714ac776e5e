#include "shell/qt/tray_icon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <iostream>
#include <thread>

#include "common/logging.h"
#include "common/stop_flag.h"
#include "shell/qt/tinted_icon.h"
#include "shell/signals.h"
#include "shell/watcher_runs.h"

namespace vk::shell::qt {
namespace {

auto logger() { return log::get_logger("shell.tray"); }

QIcon tray_image(const std::filesystem::path& resource_dir) {
  const auto file = get_icon_file(resource_dir);
  const QString path = QString::fromStdString(file.string());
  QIcon icon;
  if (current_platform() == Platform::kMacOS) {
    icon = QIcon(QPixmap::fromImage(get_tinted_icon(path, QColor("#FFFFFF"))));
  } else {
    icon = QIcon(path);
  }
  if (icon.isNull()) logger()->warn("tray icon {} could not be read", file.string());
  return icon;
}

// Asks the application to leave its loop; safe from any thread, and a request
// made before the loop starts is served once it runs.
void request_quit() {
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace

TrayMenu::TrayMenu(TrayController& controller) : controller_(controller) {
  refresh();
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { refresh(); });
}

void TrayMenu::build(const std::vector<MenuItem>& items) {
  menu_.clear();
  actions_.clear();
  actions_of_.clear();
  for (const MenuItem& item : items) {
    actions_of_.push_back(item.action);
    if (item.separator) {
      actions_.push_back(menu_.addSeparator());
      continue;
    }
    QAction* action = menu_.addAction(QString::fromStdString(item.label));
    const MenuAction what = item.action;
    QObject::connect(action, &QAction::triggered, &menu_,
                     [this, what] { controller_.activate(what); });
    if (item.is_default) menu_.setDefaultAction(action);
    actions_.push_back(action);
  }
}

void TrayMenu::refresh() {
  const auto items = controller_.menu();
  // The pause items come and go: a menu of other items is built anew.
  bool same = items.size() == actions_of_.size();
  for (size_t i = 0; same && i < items.size(); ++i) same = items[i].action == actions_of_[i];
  if (!same) build(items);
  for (size_t i = 0; i < items.size() && i < actions_.size(); ++i) {
    if (items[i].separator) continue;
    actions_[i]->setText(QString::fromStdString(items[i].label));
    actions_[i]->setEnabled(items[i].enabled);
    actions_[i]->setCheckable(items[i].checkable);
    if (items[i].checkable) actions_[i]->setChecked(items[i].checked);
  }
}

bool open_url_in_browser(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

void run_menu(WatcherRuns& runs, const std::filesystem::path& resource_dir, SignalWaiter& signals,
              std::optional<TrayControls> controls) {
  TrayController controller(runs, open_url_in_browser, request_quit, std::move(controls));

  // The quit signals arrive on a thread of their own and end the loop from there.
  StopFlag stop_listening;
  std::thread listener([&signals, &stop_listening] {
    while (!stop_listening.is_set()) {
      if (signals.wait_for(std::chrono::milliseconds(200))) {
        std::cout << "Quit programs." << std::endl;
        request_quit();
        return;
      }
    }
  });

  TrayMenu menu(controller);
  std::unique_ptr<QSystemTrayIcon> tray;
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray = std::make_unique<QSystemTrayIcon>(tray_image(resource_dir));
    tray->setContextMenu(menu.menu());
    // The status (a pause's time left) also as the icon's tooltip, kept fresh.
    auto update_tip = [&controller, icon = tray.get()] {
      const auto items = controller.menu();
      icon->setToolTip(QString::fromStdString("Ve-Karo - " + items.front().label));
    };
    update_tip();
    auto* timer = new QTimer(menu.menu());
    QObject::connect(timer, &QTimer::timeout, menu.menu(), update_tip);
    timer->start(30000);
    QObject::connect(
        tray.get(), &QSystemTrayIcon::activated,
        [&controller](QSystemTrayIcon::ActivationReason reason) {
          if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            controller.activate(MenuAction::kOpenDashboard);
          }
        });
    tray->show();
    logger()->info("tray icon shown");
  } else {
    const std::string url = dashboard_url(runs.port());
    logger()->warn("this desktop has no system tray; the dashboard is at {}", url);
    std::cout << "No system tray on this desktop. Dashboard: " << url << " (quit with Ctrl+C)"
              << std::endl;
  }

  QApplication::exec();

  if (tray) tray->hide();
  stop_listening.set();
  listener.join();
}

}  // namespace vk::shell::qt
