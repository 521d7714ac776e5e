#include "shell/qt/splash_screen.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace vk::shell::qt {

SplashScreen::SplashScreen(const std::string& version, const std::filesystem::path& logo_file)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("splash");
  setFixedSize(kSplashWidth, kSplashHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor("#FFFFFF"));
  setPalette(pal);

  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  logo->setPixmap(QPixmap(QString::fromStdString(logo_file.string())));
  logo->setAlignment(Qt::AlignCenter);
  logo->setContentsMargins(0, 0, 0, 0);

  auto* text = new QLabel(QString::fromStdString("Version " + version), this);
  text->setObjectName("version");
  text->setFont(QFont("Meiryo UI", 12));
  text->setStyleSheet("color: #011c29; background: #FFFFFF;");
  text->setAlignment(Qt::AlignCenter);
  text->setContentsMargins(0, 0, 0, 10);

  // Each label gets its own height plus half of what is left, and sits in the
  // middle of that share.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  layout->addWidget(logo);
  layout->addStretch(1);
  layout->addStretch(1);
  layout->addWidget(text);
  layout->addStretch(1);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    move(g.x() + g.width() / 2 - kSplashWidth / 2, g.y() + g.height() / 2 - kSplashHeight / 2);
  }
}

void show_splash_screen(const std::string& version, int duration_ms,
                        const std::filesystem::path& resource_dir) {
  SplashScreen splash(version, resource_dir / "VkLogo.png");
  QEventLoop loop;
  QTimer::singleShot(duration_ms, &loop, &QEventLoop::quit);
  splash.show();
  splash.raise();
  loop.exec();
  splash.close();
}

}  // namespace vk::shell::qt
