#include "probes/gnome_extension.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "common/files.h"
#include "common/json.h"

namespace vk::probes {
namespace fs = std::filesystem;
namespace {

std::mutex forms_mutex;
fs::path forms_dir;  // guarded by forms_mutex

constexpr int kFirstModuleShell = 45;
constexpr int kFirstLegacyShell = 43;

const std::string kEnableCommand =
    std::string("`gnome-extensions enable ") + kGnomeExtensionUuid + "`";

std::string read_or_empty(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  try {
    return read_file(file);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void set_gnome_extension_forms_dir(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(forms_mutex);
  forms_dir = dir;
}

fs::path gnome_extension_forms_dir() {
  std::lock_guard<std::mutex> lock(forms_mutex);
  return forms_dir;
}

std::optional<int> gnome_shell_major(std::string_view version) {
  int major = 0;
  std::size_t i = 0;
  for (; i < version.size() && version[i] >= '0' && version[i] <= '9' && i < 4; ++i) {
    major = major * 10 + (version[i] - '0');
  }
  if (i == 0 || (i < version.size() && version[i] >= '0' && version[i] <= '9')) {
    return std::nullopt;
  }
  return major;
}

std::optional<GnomeExtensionForm> gnome_extension_form_for(int major) {
  if (major >= kFirstModuleShell) return GnomeExtensionForm::kModule;
  if (major >= kFirstLegacyShell) return GnomeExtensionForm::kLegacy;
  return std::nullopt;
}

fs::path shipped_gnome_extension(const fs::path& dir, GnomeExtensionForm form) {
  return dir / (form == GnomeExtensionForm::kModule ? "45" : "43") / kGnomeExtensionUuid;
}

GnomeExtensionFiles gnome_extension_files(const fs::path& dir, int major) {
  const auto form = gnome_extension_form_for(major);
  if (!form)
    throw std::runtime_error("no form of the extension serves GNOME Shell " +
                             std::to_string(major));
  const fs::path shipped = shipped_gnome_extension(dir, *form);
  GnomeExtensionFiles files;
  files.extension_js = read_or_empty(shipped / "extension.js");
  files.metadata_json = read_or_empty(shipped / "metadata.json");
  if (files.extension_js.empty() || files.metadata_json.empty()) {
    throw std::runtime_error("the program's copy of the extension is missing in " +
                             shipped.string());
  }
  if (*form == GnomeExtensionForm::kModule) {
    Json metadata = Json::parse(files.metadata_json, nullptr, false);
    if (!metadata.is_object() || !metadata.contains("shell-version") ||
        !metadata["shell-version"].is_array()) {
      throw std::runtime_error("the program's copy of the extension has no shell versions");
    }
    int newest = 0;
    for (const auto& v : metadata["shell-version"]) {
      if (v.is_string())
        newest = std::max(newest, gnome_shell_major(v.get<std::string>()).value_or(0));
    }
    if (major > newest) {
      metadata["shell-version"].push_back(std::to_string(major));
      files.metadata_json = metadata.dump(2) + "\n";
    }
  }
  return files;
}

fs::path user_gnome_extensions_dir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && *data == '/') return fs::path(data) / "gnome-shell" / "extensions";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".local" / "share" / "gnome-shell" / "extensions";
}

GnomeExtensionInstall install_gnome_extension(const fs::path& extensions_dir,
                                              const GnomeExtensionFiles& files) {
  const fs::path target = extensions_dir / kGnomeExtensionUuid;
  std::error_code ec;
  const bool present = fs::exists(target, ec);
  if (present && read_or_empty(target / "extension.js") == files.extension_js &&
      read_or_empty(target / "metadata.json") == files.metadata_json) {
    return GnomeExtensionInstall::kCurrent;
  }
  try {
    fs::create_directories(extensions_dir);
    const std::string suffix = "." + std::to_string(::getpid());
    const fs::path fresh =
        extensions_dir / ("." + std::string(kGnomeExtensionUuid) + ".new" + suffix);
    const fs::path old =
        extensions_dir / ("." + std::string(kGnomeExtensionUuid) + ".old" + suffix);
    fs::remove_all(fresh);
    fs::remove_all(old);
    fs::create_directory(fresh);
    write_file_atomic(fresh / "extension.js", files.extension_js);
    write_file_atomic(fresh / "metadata.json", files.metadata_json);
    if (present) fs::rename(target, old);
    fs::rename(fresh, target);
    fs::remove_all(old, ec);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("the extension could not be written to ") +
                             target.string() + ": " + e.what());
  }
  return present ? GnomeExtensionInstall::kUpdated : GnomeExtensionInstall::kInstalled;
}

std::string gnome_extension_message(const GnomeExtensionFacts& f) {
  const std::string name =
      std::string("Ve-Karo's GNOME Shell extension (") + kGnomeExtensionUuid + ")";
  const std::string relog = "log out and in again (GNOME Shell reads extensions only at log-in)";
  if (f.shell_major && !gnome_extension_form_for(*f.shell_major)) {
    return "Windows are not recorded: GNOME Shell " + std::to_string(*f.shell_major) +
           " is older than 43, the first that " + name +
           " serves. Choose \"GNOME on Xorg\" on the log-in screen (the gear button) instead.";
  }
  const bool updated = f.install == GnomeExtensionInstall::kUpdated;
  if (f.answering) {
    if (updated) {
      return name + " was updated for GNOME Shell " + std::to_string(f.shell_major.value_or(0)) +
             "; the shell runs its earlier copy until you " + relog + ".";
    }
    return {};
  }
  std::string prefix = "Windows are not recorded until " + name + " runs: ";
  if (!f.install_error.empty()) {
    return prefix + f.install_error + ". Make that folder writable, then restart Ve-Karo.";
  }
  if (f.shell_major && !f.forms_shipped) {
    return prefix + "the program's copies of it are missing (reinstall Ve-Karo), or install it " +
           "yourself and run " + kEnableCommand + ".";
  }
  if (f.user_extensions_enabled && !*f.user_extensions_enabled) {
    return prefix +
           "GNOME Shell runs no extensions of users. Turn them on in the Extensions app (the "
           "switch at the top), or run `gsettings set org.gnome.shell disable-user-extensions "
           "false`; Ve-Karo enables its own at its next start.";
  }
  const bool unknown = !f.state || *f.state == kGnomeExtensionUninstalled;
  if (unknown) {
    if (f.install == GnomeExtensionInstall::kInstalled || updated ||
        f.install == GnomeExtensionInstall::kCurrent) {
      return prefix + "it is installed in " + f.user_copy.string() + ", and to find it you " +
             relog + ". Ve-Karo then enables it by itself.";
    }
    return prefix + "enable it with " + kEnableCommand +
           " (if it says the extension does not exist, " + relog + " first).";
  }
  switch (*f.state) {
    case kGnomeExtensionOutOfDate:
      return prefix + "GNOME Shell holds an earlier copy made for another version of the shell" +
             (updated ? " (now replaced)" : "") + ". To load the right one, " + relog + ".";
    case kGnomeExtensionError:
      return prefix + "it failed in GNOME Shell" +
             (f.shell_error.empty() ? std::string() : " (" + f.shell_error + ")") + ". " +
             (updated ? "It was replaced by a new copy: " : "") + relog +
             "; if it fails again, reinstall Ve-Karo.";
    case kGnomeExtensionEnabled:
      return prefix + "GNOME Shell has it enabled but it does not answer" +
             (updated ? " (its copy was just replaced)" : "") + ": " + relog + ".";
    case kGnomeExtensionDisabled:
    case kGnomeExtensionInitialized:
    default:
      if (f.enabled_now && *f.enabled_now) {
        return prefix + "it was enabled just now and has not answered yet; if this stays, " +
               relog + ".";
      }
      return prefix + "enable it with " + kEnableCommand + " or in the Extensions app.";
  }
}

}  // namespace vk::probes
