// The audio watcher: several times a second it asks the audio probe whether
// sound is in use and runs a four-state machine over the answers:
//   0 silent, 1 starting (start time and window noted), 2 recording,
//   3 ending (end time noted).
// A stretch counts after Start_frame_threshold + 2 consecutive active polls
// and ends at the first of two consecutive silent polls; it then goes to the
// producer. Records the producer could not deliver are resent on a schedule
// of their own while silence lasts.
//
// While the user pauses recording the probe is not asked: a stretch under way
// ends where the pause began (one not yet confirmed is dropped) and the
// machine waits silent until the pause ends.
//
// Thread rule: an AudioWatcher belongs to the thread that runs it.
#pragma once

#include <memory>
#include <string>

#include "common/clock.h"
#include "common/stop_flag.h"
#include "delivery/event_producer.h"
#include "delivery/producer_settings.h"
#include "probes/audio_probe.h"
#include "probes/window_probe.h"
#include "watchers/audio_activity_recorder.h"
#include "watchers/audio_settings.h"
#include "watchers/pause.h"
#include "watchers/retry_counter.h"

namespace vk::watchers {

// What a run works with; everything must outlive the watcher.
struct AudioWatcherParts {
  probes::AudioProbe& audio;
  probes::WindowProbe& window;
  delivery::EventProducer& producer;
  const Clock& clock;
  PausedSince paused_since = {};
};

class AudioWatcher {
 public:
  // Throws std::runtime_error for an unknown `time_zone`.
  AudioWatcher(AudioWatcherParts parts, const AudioSettings& settings,
               const std::string& time_zone);

  // One poll: asks the probe once and takes the step of the current state.
  void poll();
  // Until `stop` is set: pause for Poll_time, then poll. Clears `stop` at the
  // end; a stretch under way is dropped.
  void run(StopFlag& stop, const Pause& pause);

  int recording_state() const { return recording_state_; }
  int active_frames() const { return active_frames_; }
  const AudioActivityRecorder& recorder() const { return recorder_; }
  const RetryCounter& retry_counter() const { return retry_; }

 private:
  bool probe();
  // Ends what is under way at the pause's start.
  void hold_for_pause(Instant since);
  void deliver();
  void flush();

  AudioWatcherParts parts_;
  const AudioSettings settings_;
  AudioActivityRecorder recorder_;
  RetryCounter retry_;
  int recording_state_ = 0;
  int active_frames_ = 0;
};

// The settings of an audio watcher run other than the audio settings.
struct AudioWatcherSettings {
  delivery::ProducerSettings producer;
  std::string audio_config_source = "remote";  // "remote", or anything else for local
  std::string audio_config_target;             // the settings URL (remote only)
  std::string audio_file_prefix = "audio-";
};

// Embedded: UTC, the local server on `port`, settings from its daemon-settings
// endpoint.
AudioWatcherSettings embedded_audio_settings(int port);
// Stand-alone: [DEFAULT] and [Audio] of the watcher configuration.
AudioWatcherSettings stand_alone_audio_settings(const delivery::ConfigManager& config);

// Runs the audio watcher on the calling thread until `stop_flag` is set, then
// clears it. Without usable audio settings (the server not answering, an
// answer that is not a settings object) the run logs why and returns at once
// without recording. Never throws.
void audio_watcher_start(StopFlag& stop_flag, bool stand_alone = false, int port = 8000);

}  // namespace vk::watchers
