// The application data directory: where the database, settings, logs, the port
// file and the predictors live. The rule only names the folder; callers create
// what they need.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vk {

enum class Platform { kLinux, kMacOS, kWindows };

// The platform this program was built for.
Platform current_platform();

// Reads one environment variable; absent when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_env();

// macOS: ~/Library/Application Support/Ve-Karo; Windows: %LOCALAPPDATA%\Ve-Karo
// (throws std::runtime_error "LOCALAPPDATA is not set" without it); elsewhere
// ~/.ve-karo. The home folder is $HOME, or the account's home when unset.
std::filesystem::path app_dir_for(Platform platform, const EnvLookup& env);

// app_dir_for(current_platform(), process_env()).
std::filesystem::path get_app_dir();

}  // namespace vk
