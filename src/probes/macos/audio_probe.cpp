// The audio probe of macOS: is the default input or the default output device
// running in any process? Asked through AudioObjectGetPropertyData of the
// CoreAudio framework, located on first use.
#include "probes/audio_probe.h"

#include <dlfcn.h>

#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

namespace vk::probes {
namespace {

struct PropertyAddress {
  std::uint32_t selector;
  std::uint32_t scope;
  std::uint32_t element;
};
using GetPropertyData = std::int32_t (*)(std::uint32_t object, const PropertyAddress* address,
                                         std::uint32_t qualifier_size, const void* qualifier,
                                         std::uint32_t* data_size, void* data);

constexpr std::uint32_t four_cc(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) |
         (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

constexpr std::uint32_t kSystemObject = 1;
constexpr std::uint32_t kDefaultInputDevice = four_cc("dIn ");
constexpr std::uint32_t kDefaultOutputDevice = four_cc("dOut");
constexpr std::uint32_t kIsRunningSomewhere = four_cc("gone");
constexpr std::uint32_t kScopeGlobal = four_cc("glob");
constexpr std::uint32_t kScopeInput = four_cc("inpt");
constexpr std::uint32_t kScopeOutput = four_cc("outp");
constexpr std::uint32_t kElementMain = 0;

GetPropertyData get_property_data() {
  static GetPropertyData fn = [] {
    void* lib = dlopen("/System/Library/Frameworks/CoreAudio.framework/CoreAudio", RTLD_LAZY);
    return lib != nullptr
               ? reinterpret_cast<GetPropertyData>(dlsym(lib, "AudioObjectGetPropertyData"))
               : nullptr;
  }();
  if (fn == nullptr) throw std::runtime_error("CoreAudio framework not found");
  return fn;
}

std::uint32_t default_device(GetPropertyData get, std::uint32_t selector) {
  PropertyAddress address{selector, kScopeGlobal, kElementMain};
  std::uint32_t device = 0, size = sizeof device;
  const std::int32_t status = get(kSystemObject, &address, 0, nullptr, &size, &device);
  if (status != 0)
    throw std::runtime_error("CoreAudio error (status=" + std::to_string(status) + ")");
  return device;
}

bool running_somewhere(GetPropertyData get, std::uint32_t device, std::uint32_t scope) {
  PropertyAddress address{kIsRunningSomewhere, scope, kElementMain};
  std::uint32_t running = 0, size = sizeof running;
  if (get(device, &address, 0, nullptr, &size, &running) != 0) return false;
  return running != 0;
}

class CoreAudioProbe final : public AudioProbe {
 public:
  bool is_audio_active() override {
    try {
      GetPropertyData get = get_property_data();
      const std::uint32_t input = default_device(get, kDefaultInputDevice);
      const std::uint32_t output = default_device(get, kDefaultOutputDevice);
      return running_somewhere(get, input, kScopeInput) ||
             running_somewhere(get, output, kScopeOutput);
    } catch (const std::exception& e) {
      std::cout << "Error: " << e.what() << std::endl;
      return false;
    }
  }
};

}  // namespace

std::unique_ptr<AudioProbe> make_audio_probe() { return std::make_unique<CoreAudioProbe>(); }

}  // namespace vk::probes
