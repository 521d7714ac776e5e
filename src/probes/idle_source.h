// Whether the user is active, as the desktop itself sees it: a compositor's
// idle notifications, or a shell's idle time on the session bus. On Wayland
// desktops no client sees global input, but the compositor sees all of it; its
// idle signal tells the window watcher's blank-period rule whether the user
// works, without any count.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "probes/input_listener.h"

namespace vk::probes {

// Input within this span counts as activity at a look: the idle timeout asked
// of a compositor, and the idle time under which a shell's user is active.
inline constexpr std::chrono::milliseconds kActiveWithin{1000};
// How often an idle listener looks: often enough that a single input, active
// for kActiveWithin, is never missed.
inline constexpr std::chrono::milliseconds kIdleLookInterval{500};

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // True when input arrived within about kActiveWithin, or since the last
  // call. Throws InputListenerError when the desktop no longer answers.
  // Called from one thread at a time.
  virtual bool user_active() = 0;
};

using IdleSourceFactory = std::function<std::unique_ptr<IdleSource>()>;

// Listeners of a desktop that tells only whether the user is active: the
// mouse and keyboard listeners report nothing, and the activity listener asks
// a source made by `make_source` every `interval` on a thread of its own,
// calling on_activity after each look that finds the user active. A source
// that cannot be made (the factory throws InputListenerError) fails
// start_activity; one that stops answering is made again at the next look.
std::unique_ptr<InputListeners> make_idle_input_listeners(
    IdleSourceFactory make_source, std::chrono::milliseconds interval = kIdleLookInterval);

}  // namespace vk::probes
