#include "watchers/private_window_probe.h"

namespace vk::watchers {

WindowSample PrivateWindowProbe::get_window_info() {
  WindowSample sample = probe_.get_window_info();
  privacy::screen(*rules_.rules(), sample.app, sample.title, subject_);
  return sample;
}

bool is_blank_window(const WindowSample& window) {
  return window.app == privacy::kBlank && window.title == privacy::kBlank;
}

}  // namespace vk::watchers
