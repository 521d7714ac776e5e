#include "probes/linux/evdev_decoder.h"

#include <linux/input-event-codes.h>

#include <cstdlib>

namespace vk::probes {
namespace {

// The recorder's button numbers: 1 left, 2 middle, 3 right, 8 and up extra.
int button_number(uint16_t code) {
  switch (code) {
    case BTN_LEFT:
      return 1;
    case BTN_MIDDLE:
      return 2;
    case BTN_RIGHT:
      return 3;
    default:
      return 8 + (code - BTN_SIDE);
  }
}

bool is_keyboard_key(uint16_t code) {
  // Below BTN_MISC the keyboard's keys; from KEY_OK to before the extra
  // trigger buttons, media and function keys. Between them: mouse, joystick,
  // gamepad and digitiser buttons.
  return (code > KEY_RESERVED && code < BTN_MISC) || (code >= KEY_OK && code < BTN_TRIGGER_HAPPY);
}

Key key_of(uint16_t code) {
  switch (code) {
    case KEY_UP:
      return Key::kUp;
    case KEY_DOWN:
      return Key::kDown;
    case KEY_LEFT:
      return Key::kLeft;
    case KEY_RIGHT:
      return Key::kRight;
    default:
      return Key::kOther;
  }
}

}  // namespace

EvdevDecoder::EvdevDecoder(MouseCallbacks mouse, KeyCallback on_press)
    : mouse_(std::move(mouse)), on_press_(std::move(on_press)) {}

void EvdevDecoder::feed(uint16_t type, uint16_t code, int32_t value) {
  switch (type) {
    case EV_KEY:
      if (code >= BTN_MOUSE && code <= BTN_TASK) {
        if (value == 2 || !mouse_.on_click) return;
        mouse_.on_click(x_, y_, button_number(code), value == 1);
      } else if (is_keyboard_key(code) && value == 1 && on_press_) {
        on_press_(key_of(code));
      }
      return;
    case EV_REL:
      if (code == REL_X) {
        x_ += value;
      } else if (code == REL_Y) {
        y_ += value;
      } else if ((code == REL_WHEEL || code == REL_HWHEEL) && mouse_.on_scroll) {
        // One call per notch, as a wheel button of X11 gives one press per
        // step. The high-resolution axes repeat the same motion finer and
        // are not counted.
        const int sign = value > 0 ? 1 : -1;
        const long long steps = std::llabs(static_cast<long long>(value));
        for (long long i = 0; i < steps; ++i) {
          if (code == REL_WHEEL) {
            mouse_.on_scroll(x_, y_, 0, sign);
          } else {
            mouse_.on_scroll(x_, y_, sign, 0);
          }
        }
      }
      return;
    case EV_ABS:
      if (code == ABS_X) x_ = value;
      if (code == ABS_Y) y_ = value;
      return;
    default:
      return;
  }
}

}  // namespace vk::probes
