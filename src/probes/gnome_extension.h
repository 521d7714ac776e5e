// Ve-Karo's GNOME Shell extension (window-probe@ve-karo) kept in the form the
// running shell loads, and what the user is told about it.
//
// GNOME Shell 43 and 44 load extensions as scripts (the legacy form), 45 and
// later only as modules; a shell loads an extension whose metadata names
// its major version. The program ships both forms (in its resource
// directory's gnome-shell/43/ and gnome-shell/45/); the GNOME probe installs
// the one of the running shell in the user's extensions folder, and again
// whenever the copy there is not that form (a shell upgraded from 44 to 45,
// a newer program), then enables it where the shell allows it.
//
// Thread rule: the functions are pure or touch only the files named; the
// forms folder is set once at the start, before any probe runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vk::probes {

inline constexpr const char* kGnomeExtensionUuid = "window-probe@ve-karo";

// Where the shipped forms are (the resource directory's gnome-shell/);
// empty until set.
void set_gnome_extension_forms_dir(const std::filesystem::path& dir);
std::filesystem::path gnome_extension_forms_dir();

// The major version of a ShellVersion text ("48.7" -> 48, "49.beta" -> 49);
// nothing when it names none.
std::optional<int> gnome_shell_major(std::string_view version);

enum class GnomeExtensionForm { kLegacy, kModule };

// The form shell `major` loads; nothing for shells before 43, which the
// extension does not serve.
std::optional<GnomeExtensionForm> gnome_extension_form_for(int major);

// The folder of `form` among the shipped forms: <dir>/43/window-probe@ve-karo
// or <dir>/45/window-probe@ve-karo.
std::filesystem::path shipped_gnome_extension(const std::filesystem::path& forms_dir,
                                              GnomeExtensionForm form);

struct GnomeExtensionFiles {
  std::string extension_js;
  std::string metadata_json;
};

// The files of the form of shell `major` as they are installed: the shipped
// ones, with `major` added to the metadata's shell versions when the shell is
// newer than the newest the module form names (the module form has served
// every shell since 45 alike). Throws std::runtime_error when the shipped
// files are missing or unreadable.
GnomeExtensionFiles gnome_extension_files(const std::filesystem::path& forms_dir, int major);

// The user's extensions folder of GNOME Shell: $XDG_DATA_HOME, else
// ~/.local/share, then gnome-shell/extensions.
std::filesystem::path user_gnome_extensions_dir();

enum class GnomeExtensionInstall {
  kCurrent,    // the user's copy is already these files
  kInstalled,  // there was none
  kUpdated,    // there was another copy, now replaced
};

// Puts `files` in `extensions_dir`/window-probe@ve-karo unless the copy there
// holds them already. The folder is replaced whole, by renaming a finished
// new one into its place. Throws std::runtime_error when it cannot.
GnomeExtensionInstall install_gnome_extension(const std::filesystem::path& extensions_dir,
                                              const GnomeExtensionFiles& files);

// The state numbers of GNOME Shell's GetExtensionInfo.
enum GnomeExtensionState {
  kGnomeExtensionEnabled = 1,
  kGnomeExtensionDisabled = 2,
  kGnomeExtensionError = 3,
  kGnomeExtensionOutOfDate = 4,
  kGnomeExtensionInitialized = 6,
  kGnomeExtensionUninstalled = 99,
};

// What the probe found out and did at its start.
struct GnomeExtensionFacts {
  std::optional<int> shell_major;                // nothing: the shell's version could not be read
  bool forms_shipped = false;                    // the program's copies were found
  std::optional<GnomeExtensionInstall> install;  // nothing: not tried, or failed
  std::string install_error;                     // why it failed
  std::filesystem::path user_copy;               // where it is (or was to be) installed
  // The shell's state of the extension; nothing when the shell does not know
  // it (installed during this session), or could not be asked.
  std::optional<int> state;
  std::string shell_error;                      // the shell's "error" for it
  std::optional<bool> user_extensions_enabled;  // nothing: not known
  std::optional<bool> enabled_now;              // EnableExtension was asked: its answer
  bool answering = false;                       // the extension answers on the session bus
};

// What the user is told: empty when windows are recorded and nothing needs
// doing; otherwise what is wrong and exactly what to do.
std::string gnome_extension_message(const GnomeExtensionFacts& facts);

}  // namespace vk::probes
