// The audio-activity probe: is sound input or output in use right now?
//
// It opens no audio stream and measures no level. One implementation per
// system, each in its own file (linux/audio_probe.cpp, macos/audio_probe.cpp,
// windows/audio_probe.cpp); exactly one is built.
#pragma once

#include <memory>

namespace vk::probes {

class AudioProbe {
 public:
  virtual ~AudioProbe() = default;
  // True when a microphone or the speakers are in use. Device errors never
  // reach the caller: "Error:" and the error text are printed to standard
  // output and the answer is false.
  // Thread rule: one thread at a time.
  virtual bool is_audio_active() = 0;
};

// A probe of this system for one user (the audio watcher run).
std::unique_ptr<AudioProbe> make_audio_probe();

}  // namespace vk::probes
