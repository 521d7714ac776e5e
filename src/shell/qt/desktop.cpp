#include "shell/qt/desktop.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "shell/qt/legacy_migration_dialogs.h"
#include "shell/qt/port_dialog.h"
#include "shell/qt/qt_app.h"
#include "shell/qt/splash_screen.h"
#include "shell/qt/tray_icon.h"
#include "shell/signals.h"
#include "shell/startup.h"

namespace vk::shell::qt {
namespace {

class DesktopFrontEnd final : public FrontEnd {
 public:
  explicit DesktopFrontEnd(const AppPaths& paths)
      : paths_(paths), prompt_(QCoreApplication::applicationFilePath().toStdString()) {}

  bootstrap::PortPrompt& port_prompt() override { return prompt_; }

  void run(WatcherRuns& runs, SignalWaiter& signals) override {
    TrayControls controls;
    controls.pause_file = recording_pause_file(paths_.data_dir);
    controls.autostart = autostart_.get();
    run_menu(runs, paths_.resource_dir, signals, std::move(controls));
  }

 private:
  const AppPaths& paths_;
  std::unique_ptr<autostart::Autostart> autostart_ =
      autostart::system_autostart(autostart::current_executable());
  ChildProcessPortPrompt prompt_;
};

constexpr int kSplashDurationMs = 3000;

}  // namespace

int run_desktop(const Options& options, const AppPaths& paths, WatcherEntries watchers, int& argc,
                char** argv) {
  // Before Qt starts threads of its own, which must inherit the blocked signals.
  SignalWaiter signals;
  auto app = make_application(argc, argv);

  show_splash_screen(CURRENT_VERSION, kSplashDurationMs, paths.resource_dir);
#ifdef _WIN32
  LegacyMigrationDialogs dialogs;
  migrate_msix_data(legacy_migration_paths(paths.data_dir, process_env()), dialogs, std::cout);
#endif

  DesktopFrontEnd front_end(paths);
  try {
    return run_shell(options, paths, std::move(watchers), signals, front_end);
  } catch (const std::exception& e) {
    // Started from the desktop entry, nobody reads standard error.
    QMessageBox::critical(nullptr, "Ve-Karo",
                          QString::fromStdString(std::string("起動できませんでした: ") + e.what()));
    throw;
  }
}

}  // namespace vk::shell::qt
