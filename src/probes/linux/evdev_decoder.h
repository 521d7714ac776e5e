// The events of one Linux input device (evdev), turned into the recorder's
// listener callbacks: key presses (as Key: an arrow key or any other, never
// which key), button presses and releases at the pointer's position, and
// scroll steps.
//
// The position is the device's own: the sum of its relative motion (mice), or
// its absolute axes (tablets, touchscreens), in device units, which for mice
// are about pixels before the desktop's acceleration. Only displacements
// between a press and its release matter, so no screen position is needed.
#pragma once

#include <cstdint>

#include "probes/input_listener.h"

namespace vk::probes {

class EvdevDecoder {
 public:
  // Either group of callbacks may be empty; its events are then ignored.
  EvdevDecoder(MouseCallbacks mouse, KeyCallback on_press);

  // One event as the kernel reports it (struct input_event's type, code and
  // value). A key held down counts once: auto-repeats are not presses.
  void feed(uint16_t type, uint16_t code, int32_t value);

 private:
  MouseCallbacks mouse_;
  KeyCallback on_press_;
  double x_ = 0, y_ = 0;
};

}  // namespace vk::probes
