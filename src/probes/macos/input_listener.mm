// Global input listeners of macOS: listen-only event taps, each on a thread
// of its own that runs the tap's run loop. The system asks the user for the
// Input Monitoring permission; without it the tap cannot be created.
#import <ApplicationServices/ApplicationServices.h>

#include "probes/input_listener.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace vk::probes {
namespace {

using EventHandler = std::function<void(CGEventType type, CGEventRef event)>;

// Virtual key codes of the arrow keys.
constexpr std::int64_t kLeftArrow = 123, kRightArrow = 124, kDownArrow = 125, kUpArrow = 126;

class TapListener final : public InputListener {
 public:
  TapListener(CGEventMask mask, EventHandler handler) : handler_(std::move(handler)) {
    std::promise<bool> started;
    auto result = started.get_future();
    thread_ = std::thread([this, mask, &started] {
      tap_ = CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap,
                              kCGEventTapOptionListenOnly, mask, &TapListener::callback, this);
      if (tap_ == nullptr) {
        started.set_value(false);
        return;
      }
      CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(nullptr, tap_, 0);
      loop_ = CFRunLoopGetCurrent();
      CFRunLoopAddSource(loop_, source, kCFRunLoopCommonModes);
      CGEventTapEnable(tap_, true);
      started.set_value(true);
      // Short turns, so that a stop that comes before the loop runs is seen.
      while (!stopping_) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, false);
      CFRunLoopRemoveSource(loop_, source, kCFRunLoopCommonModes);
      CFRelease(source);
      CFMachPortInvalidate(tap_);
      CFRelease(tap_);
    });
    if (!result.get()) {
      thread_.join();
      throw InputListenerError(
          "the system refused an event tap (allow Input Monitoring for this program)");
    }
  }

  ~TapListener() override { stop(); }

  void stop() override {
    std::lock_guard lock(stop_mu_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    CFRunLoopStop(loop_);
    thread_.join();
  }

 private:
  static CGEventRef callback(CGEventTapProxy, CGEventType type, CGEventRef event, void* user) {
    auto* self = static_cast<TapListener*>(user);
    if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput) {
      CGEventTapEnable(self->tap_, true);
    } else {
      self->handler_(type, event);
    }
    return event;
  }

  EventHandler handler_;
  std::thread thread_;
  CFMachPortRef tap_ = nullptr;
  CFRunLoopRef loop_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::mutex stop_mu_;
};

class TapInput final : public InputListeners {
 public:
  std::unique_ptr<InputListener> start_mouse(MouseCallbacks cb) override {
    const CGEventMask mask =
        CGEventMaskBit(kCGEventLeftMouseDown) | CGEventMaskBit(kCGEventLeftMouseUp) |
        CGEventMaskBit(kCGEventRightMouseDown) | CGEventMaskBit(kCGEventRightMouseUp) |
        CGEventMaskBit(kCGEventOtherMouseDown) | CGEventMaskBit(kCGEventOtherMouseUp) |
        CGEventMaskBit(kCGEventScrollWheel);
    return std::make_unique<TapListener>(
        mask, [cb = std::move(cb)](CGEventType type, CGEventRef event) {
          const CGPoint at = CGEventGetLocation(event);
          if (type == kCGEventScrollWheel) {
            const auto dy = CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis1);
            const auto dx = CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis2);
            if (cb.on_scroll)
              cb.on_scroll(at.x, at.y, dx > 0 ? 1 : dx < 0 ? -1 : 0, dy > 0 ? 1 : dy < 0 ? -1 : 0);
            return;
          }
          const bool pressed = type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown ||
                               type == kCGEventOtherMouseDown;
          const int button =
              static_cast<int>(CGEventGetIntegerValueField(event, kCGMouseEventButtonNumber)) + 1;
          if (cb.on_click) cb.on_click(at.x, at.y, button, pressed);
        });
  }

  std::unique_ptr<InputListener> start_keyboard(KeyCallback on_press) override {
    return std::make_unique<TapListener>(
        CGEventMaskBit(kCGEventKeyDown), [cb = std::move(on_press)](CGEventType, CGEventRef event) {
          if (!cb) return;
          switch (CGEventGetIntegerValueField(event, kCGKeyboardEventKeycode)) {
            case kUpArrow:
              cb(Key::kUp);
              break;
            case kDownArrow:
              cb(Key::kDown);
              break;
            case kLeftArrow:
              cb(Key::kLeft);
              break;
            case kRightArrow:
              cb(Key::kRight);
              break;
            default:
              cb(Key::kOther);
              break;
          }
        });
  }
};

}  // namespace

InputListeners& system_input_listeners() {
  static TapInput input;
  return input;
}

}  // namespace vk::probes
