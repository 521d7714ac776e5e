// The legacy migration's questions as Qt message boxes.
#pragma once

#include "shell/legacy_migration.h"

namespace vk::shell::qt {

// Modal boxes without an owner window. Needs a QApplication; main thread only.
class LegacyMigrationDialogs final : public LegacyMigrationUi {
 public:
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  bool ask_ok_cancel(const std::string& title, const std::string& text) override;
  void inform(const std::string& title, const std::string& text) override;
  void open_settings_page(const std::string& uri) override;
};

}  // namespace vk::shell::qt
