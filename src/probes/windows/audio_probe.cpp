// The audio probe of Windows: is some audio session of the default multimedia
// playback endpoint active? Sessions of the system sounds are left out of the
// microphone check only, so in effect any active session counts.
#include "probes/audio_probe.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <iostream>
#include <stdexcept>
#include <string>

namespace vk::probes {
namespace {

// Holds one COM reference.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_ != nullptr) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** put() { return &p_; }
  void** put_void() { return reinterpret_cast<void**>(&p_); }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

void check(HRESULT hr, const char* call) {
  if (FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    throw std::runtime_error(std::string(call) + " failed: " + code);
  }
}

// The executable file name of `pid`, or empty when it cannot be read.
std::wstring executable_name(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return L"";
  wchar_t path[32768];
  DWORD size = sizeof path / sizeof path[0];
  std::wstring name;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) {
    std::wstring full(path, size);
    const auto slash = full.find_last_of(L"\\/");
    name = slash == std::wstring::npos ? full : full.substr(slash + 1);
  }
  CloseHandle(process);
  return name;
}

struct SessionChecks {
  bool microphone = false;  // an active session not of the system sounds
  bool speaker = false;     // any active session
};

SessionChecks check_sessions() {
  ComRef<IMMDeviceEnumerator> enumerator;
  check(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                         __uuidof(IMMDeviceEnumerator), enumerator.put_void()),
        "CoCreateInstance(MMDeviceEnumerator)");
  ComRef<IMMDevice> device;
  check(enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, device.put()),
        "GetDefaultAudioEndpoint");
  ComRef<IAudioSessionManager2> manager;
  check(device->Activate(__uuidof(IAudioSessionManager2), CLSCTX_ALL, nullptr, manager.put_void()),
        "IMMDevice::Activate(IAudioSessionManager2)");
  ComRef<IAudioSessionEnumerator> sessions;
  check(manager->GetSessionEnumerator(sessions.put()), "GetSessionEnumerator");
  int count = 0;
  check(sessions->GetCount(&count), "IAudioSessionEnumerator::GetCount");

  SessionChecks out;
  for (int i = 0; i < count; ++i) {
    ComRef<IAudioSessionControl> control;
    if (FAILED(sessions->GetSession(i, control.put()))) continue;
    AudioSessionState state = AudioSessionStateInactive;
    if (FAILED(control->GetState(&state)) || state != AudioSessionStateActive) continue;
    out.speaker = true;
    ComRef<IAudioSessionControl2> control2;
    DWORD pid = 0;
    if (FAILED(control->QueryInterface(__uuidof(IAudioSessionControl2), control2.put_void())) ||
        FAILED(control2->GetProcessId(&pid)) || pid == 0 ||
        _wcsicmp(executable_name(pid).c_str(), L"SystemSoundsService.exe") != 0) {
      out.microphone = true;
    }
  }
  return out;
}

class WindowsAudioProbe final : public AudioProbe {
 public:
  bool is_audio_active() override {
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool active = false;
    try {
      const SessionChecks c = check_sessions();
      active = c.microphone || c.speaker;
    } catch (const std::exception& e) {
      std::cout << "Error: " << e.what() << std::endl;
      active = false;
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return active;
  }
};

}  // namespace

std::unique_ptr<AudioProbe> make_audio_probe() { return std::make_unique<WindowsAudioProbe>(); }

}  // namespace vk::probes
