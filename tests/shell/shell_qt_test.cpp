// The desktop shell's widgets, run on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <cstdlib>
#include <fstream>

#include "shell/port_input.h"
#include "shell/qt/port_dialog.h"
#include "shell/qt/splash_screen.h"
#include "shell/qt/tinted_icon.h"
#include "shell/qt/tray_icon.h"
#include "shell/tray_menu.h"
#include "shell/watcher_runs.h"
#include "testing/temp_dir.h"

namespace vk::shell::qt {
namespace {

namespace fs = std::filesystem;

QApplication& app() {
  static QApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static testing::TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0);
    static int argc = 1;
    static char name[] = "shell_qt_test";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *instance;
}

class ShellQtTest : public ::testing::Test {
 protected:
  void SetUp() override { app(); }
};

TEST_F(ShellQtTest, TintKeepsTheAlphaAndPaintsEveryPixelOneColour) {
  testing::TempDir dir;
  QImage source(4, 1, QImage::Format_RGBA8888);
  const int alphas[] = {0, 64, 200, 255};
  for (int x = 0; x < 4; ++x) source.setPixelColor(x, 0, QColor(10 * x, 200, 30, alphas[x]));
  const QString file = QString::fromStdString((dir / "t.png").string());
  ASSERT_TRUE(source.save(file));

  QImage tinted = get_tinted_icon(file, QColor("#FFFFFF"));
  ASSERT_EQ(tinted.size(), source.size());
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    const QColor c = tinted.pixelColor(x, 0);
    EXPECT_EQ(c.alpha(), alphas[x]);
    if (alphas[x] > 0) {
      EXPECT_EQ(c.rgb(), QColor("#FFFFFF").rgb());
    }
  }
  EXPECT_EQ(get_tinted_icon(file).pixelColor(3, 0), QColor("#555555"));
  EXPECT_TRUE(get_tinted_icon(QString::fromStdString((dir / "missing.png").string())).isNull());

  QImage shipped = get_tinted_icon(
      QString::fromStdString(get_icon_file(testing::resource_dir(), Platform::kMacOS).string()));
  EXPECT_EQ(shipped.size(), QSize(44, 44));
}

TEST_F(ShellQtTest, SplashIsAFramelessTopMostCentredWindowWithLogoAndVersion) {
  SplashScreen splash("3.6", testing::resource_dir() / "VkLogo.png");
  const auto flags = splash.windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(splash.size(), QSize(246, 300));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(splash.pos(), QPoint(screen.width() / 2 - 123, screen.height() / 2 - 150));
  EXPECT_EQ(splash.palette().color(QPalette::Window), QColor("#FFFFFF"));

  auto* version = splash.findChild<QLabel*>("version");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), "Version 3.6");
  EXPECT_EQ(version->font().family(), "Meiryo UI");
  EXPECT_EQ(version->font().pointSize(), 12);
  auto* logo = splash.findChild<QLabel*>("logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->pixmap().size(), QSize(160, 160));

  splash.show();
  QApplication::processEvents();
  EXPECT_LT(logo->geometry().bottom(), version->geometry().top());
}

TEST_F(ShellQtTest, ShowSplashReturnsAfterTheDurationWithTheWindowClosed) {
  QElapsedTimer timer;
  timer.start();
  show_splash_screen("3.6", 300, testing::resource_dir());
  EXPECT_GE(timer.elapsed(), 300);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible());
}

TEST_F(ShellQtTest, TrayMenuRelabelsWhenShownAndRunsTheItems) {
  WatcherRuns runs(9418, {});
  std::vector<std::string> opened;
  int quits = 0;
  TrayController controller(
      runs,
      [&](const std::string& url) {
        opened.push_back(url);
        return true;
      },
      [&] { ++quits; });
  TrayMenu tray(controller);
  QList<QAction*> actions = tray.menu()->actions();
  ASSERT_EQ(actions.size(), 6);
  EXPECT_EQ(actions[0]->text(), "ステータス: 実行中");
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[1]->text(), "停止する");
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_TRUE(actions[4]->isSeparator());
  EXPECT_EQ(tray.menu()->defaultAction(), actions[3]);
  EXPECT_EQ(actions[3]->text(), "ダッシュボードを開く");
  EXPECT_EQ(actions[5]->text(), "終了");

  actions[1]->trigger();  // stop
  EXPECT_FALSE(runs.is_running());
  EXPECT_EQ(actions[0]->text(), "ステータス: 実行中");  // not shown yet
  Q_EMIT tray.menu()->aboutToShow();
  EXPECT_EQ(actions[0]->text(), "ステータス: 停止中");
  EXPECT_EQ(actions[1]->text(), "開始する");

  actions[3]->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:9418/dashboard"});
  actions[5]->trigger();
  EXPECT_EQ(quits, 1);
}

TEST_F(ShellQtTest, TrayMenuWithControlsIsBuiltAnewWhenThePauseItemsChange) {
  testing::TempDir dir;
  WatcherRuns runs(9418, {});
  TrayController controller(runs, nullptr, nullptr, TrayControls{dir.path() / "pause.json"});
  TrayMenu tray(controller);
  auto texts = [&] {
    std::vector<std::string> out;
    for (QAction* a : tray.menu()->actions()) {
      out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    }
    return out;
  };
  ASSERT_EQ(texts().size(), 10u);
  EXPECT_EQ(texts()[5], "15分間一時停止");
  tray.menu()->actions()[5]->trigger();
  Q_EMIT tray.menu()->aboutToShow();
  ASSERT_EQ(texts().size(), 11u);
  EXPECT_EQ(texts()[0].rfind("ステータス: 一時停止中（", 0), 0u) << texts()[0];
  EXPECT_EQ(texts()[5], "記録を再開する");
  tray.menu()->actions()[5]->trigger();
  Q_EMIT tray.menu()->aboutToShow();
  EXPECT_EQ(texts()[0], "ステータス: 実行中");
  EXPECT_EQ(texts().size(), 10u);
  EXPECT_EQ(tray.menu()->defaultAction()->text(), "ダッシュボードを開く");
}

TEST_F(ShellQtTest, PortDialogOffersTheNextPortAndRefusesValuesOutOfRange) {
  std::vector<QString> warnings;
  PortDialog dialog(9416, [&](QWidget*, const QString& text) { warnings.push_back(text); });
  EXPECT_EQ(dialog.windowTitle(), "Ve-Karo : ポート競合");
  EXPECT_EQ(dialog.findChild<QLabel*>("message")->text().toStdString(), port_dialog_message(9416));
  auto* field = dialog.findChild<QLineEdit*>("port");
  EXPECT_EQ(field->text(), "9417");

  dialog.show();
  for (const char* bad : {"80", "70000", "abc"}) {
    field->setText(bad);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << bad;
    EXPECT_FALSE(dialog.port()) << bad;
  }
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].toStdString(), check_port_input("80").refusal);
  EXPECT_EQ(warnings[2].toStdString(), check_port_input("abc").refusal);

  field->setText("9500");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.port(), 9500);
}

// The exchange with the child process, through the stub standing in for it.
class PortExchangeTest : public ShellQtTest {
 protected:
  std::optional<int> ask(const std::string& answers, int port) {
    ChildProcessPortPrompt prompt(VK_PORT_DIALOG_STUB, {notes_file(), answers});
    return prompt.ask_new_port(port);
  }
  std::string notes_file() const { return (dir_ / "notes.txt").string(); }
  std::string notes() const { return testing::read_text(notes_file()); }
  testing::TempDir dir_;
};

TEST_F(PortExchangeTest, TheChosenPortComesBackAfterARefusal) {
  EXPECT_EQ(ask("80,9417", 9416), 9417);
  const std::string n = notes();
  EXPECT_NE(n.find("title=Ve-Karo : ポート競合\n"), std::string::npos) << n;
  EXPECT_NE(n.find("initial=9417\n"), std::string::npos) << n;
  EXPECT_NE(n.find("on_top=1\n"), std::string::npos) << n;
  EXPECT_NE(n.find("warning=" + check_port_input("80").refusal), std::string::npos) << n;
}

TEST_F(PortExchangeTest, CancelGivesNothingAndABrokenChildIsAnError) {
  EXPECT_EQ(ask("cancel", 9500), std::nullopt);
  EXPECT_NE(notes().find("initial=9501\n"), std::string::npos);
  EXPECT_THROW(ask("fail", 9416), std::runtime_error);
  ChildProcessPortPrompt missing("/nonexistent/ve-karo");
  EXPECT_THROW(missing.ask_new_port(9416), std::runtime_error);
}

}  // namespace
}  // namespace vk::shell::qt
