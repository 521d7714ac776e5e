// The splash shown at the very start: the logo and the version on white, in a
// frameless top-most window centred on the primary screen.
#pragma once

#include <QWidget>
#include <filesystem>
#include <string>

namespace vk::shell::qt {

inline constexpr int kSplashWidth = 246;
inline constexpr int kSplashHeight = 300;

class SplashScreen : public QWidget {
 public:
  // `logo_file` may be missing: the logo area then stays white.
  SplashScreen(const std::string& version, const std::filesystem::path& logo_file);
};

// Shows the splash with VkLogo.png of `resource_dir` and returns once it has
// closed, after `duration_ms`. Needs a QApplication; runs on the main thread.
void show_splash_screen(const std::string& version, int duration_ms,
                        const std::filesystem::path& resource_dir);

}  // namespace vk::shell::qt
