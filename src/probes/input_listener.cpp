#include "probes/input_listener.h"

namespace vk::probes {
namespace {

class SilentListener final : public InputListener {
 public:
  void stop() override {}
};

}  // namespace

std::unique_ptr<InputListener> InputListeners::start_activity(ActivityCallback) {
  return std::make_unique<SilentListener>();
}

}  // namespace vk::probes
