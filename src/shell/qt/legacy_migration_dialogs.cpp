#include "shell/qt/legacy_migration_dialogs.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace vk::shell::qt {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool LegacyMigrationDialogs::ask_yes_no(const std::string& title, const std::string& text) {
  return QMessageBox::question(nullptr, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

bool LegacyMigrationDialogs::ask_ok_cancel(const std::string& title, const std::string& text) {
  return QMessageBox::question(nullptr, q(title), q(text), QMessageBox::Ok | QMessageBox::Cancel,
                               QMessageBox::Ok) == QMessageBox::Ok;
}

void LegacyMigrationDialogs::inform(const std::string& title, const std::string& text) {
  QMessageBox::information(nullptr, q(title), q(text));
}

void LegacyMigrationDialogs::open_settings_page(const std::string& uri) {
  QDesktopServices::openUrl(QUrl(q(uri)));
}

}  // namespace vk::shell::qt
