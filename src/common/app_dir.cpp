#include "common/app_dir.h"

#include <cstdlib>
#include <stdexcept>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace vk {
namespace {

std::filesystem::path home_dir(const EnvLookup& env) {
  if (auto home = env("HOME"); home && !home->empty()) return *home;
#if !defined(_WIN32)
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
#else
  if (auto profile = env("USERPROFILE"); profile && !profile->empty()) return *profile;
#endif
  throw std::runtime_error("the home folder is unknown (HOME is not set)");
}

}  // namespace

Platform current_platform() {
#if defined(_WIN32)
  return Platform::kWindows;
#elif defined(__APPLE__)
  return Platform::kMacOS;
#else
  return Platform::kLinux;
#endif
}

EnvLookup process_env() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

std::filesystem::path app_dir_for(Platform platform, const EnvLookup& env) {
  switch (platform) {
    case Platform::kMacOS:
      return home_dir(env) / "Library" / "Application Support" / "Ve-Karo";
    case Platform::kWindows: {
      auto local = env("LOCALAPPDATA");
      if (!local) throw std::runtime_error("LOCALAPPDATA is not set");
      return std::filesystem::path(*local) / "Ve-Karo";
    }
    case Platform::kLinux:
      break;
  }
  return home_dir(env) / ".ve-karo";
}

std::filesystem::path get_app_dir() { return app_dir_for(current_platform(), process_env()); }

}  // namespace vk
