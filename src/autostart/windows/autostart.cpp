#include <string>

#include "autostart/autostart.h"

#include <windows.h>

namespace vk::autostart {
namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValueName = L"Ve-Karo";

std::string error_text(LSTATUS status) {
  return "the Run key answered error " + std::to_string(static_cast<long>(status));
}

// The current user's Run key: Windows starts each of its values at log-in.
class RunKeyAutostart : public Autostart {
 public:
  explicit RunKeyAutostart(fs::path executable) : executable_(std::move(executable)) {}
  bool enabled() const override {
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ, nullptr, nullptr,
                        &size) == ERROR_SUCCESS;
  }
  void set_enabled(bool on) override {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) throw AutostartError(error_text(status));
    if (on) {
      if (executable_.empty()) {
        RegCloseKey(key);
        throw AutostartError("the program's own path is unknown");
      }
      const std::wstring command = L"\"" + executable_.wstring() + L"\"";
      status =
          RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
      status = RegDeleteValueW(key, kValueName);
      if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) throw AutostartError(error_text(status));
  }
  std::string location() const override {
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Ve-Karo";
  }

 private:
  fs::path executable_;
};

}  // namespace

std::unique_ptr<Autostart> system_autostart(const fs::path& executable) {
  return std::make_unique<RunKeyAutostart>(executable);
}

fs::path current_executable() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return fs::path(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace vk::autostart
