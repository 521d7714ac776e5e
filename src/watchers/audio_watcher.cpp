#include "watchers/audio_watcher.h"

#include <algorithm>

#include "common/app_dir.h"
#include "common/logging.h"
#include "common/paths.h"
#include "common/recording_pause.h"
#include "common/text.h"
#include "delivery/config_manager.h"
#include "watchers/private_window_probe.h"
#include "watchers/user_pause.h"

namespace vk::watchers {
namespace {

std::shared_ptr<spdlog::logger> logger() { return log::get_logger("awatch.audio_watcher_start"); }

}  // namespace

AudioWatcher::AudioWatcher(AudioWatcherParts parts, const AudioSettings& settings,
                           const std::string& time_zone)
    : parts_(parts),
      settings_(settings),
      recorder_(time_zone, parts.window, parts.clock),
      retry_(settings.RETRY_INTERVAL) {}

void AudioWatcher::run(StopFlag& stop, const Pause& pause) {
  while (!stop.is_set()) {
    pause(Seconds(settings_.Poll_time));
    if (stop.is_set()) break;
    poll();
  }
  stop.clear();
}

bool AudioWatcher::probe() {
  try {
    return parts_.audio.is_audio_active();
  } catch (const std::exception& e) {
    logger()->warn("{}", e.what());
    return false;
  }
}

void AudioWatcher::hold_for_pause(Instant since) {
  switch (recording_state_) {
    case 1:
      recorder_.cancel_start();
      break;
    case 2:
    case 3: {
      Instant end =
          recorder_.end_time && recording_state_ == 3 ? *recorder_.end_time : parts_.clock.now();
      end = std::min(end, since);
      if (recorder_.start_time && *recorder_.start_time < end) {
        recorder_.end_time = end;
        deliver();
      }
      recorder_.commit_end();
      break;
    }
    default:
      return;
  }
  recording_state_ = 0;
  active_frames_ = 0;
}

void AudioWatcher::poll() {
  if (parts_.paused_since) {
    if (auto since = parts_.paused_since()) {
      hold_for_pause(*since);
      return;
    }
  }
  const bool active = probe();
  switch (recording_state_) {
    case 0:
      if (active) {
        recorder_.start();
        recording_state_ = 1;
        active_frames_ += 1;
        retry_.reset();
      } else if (retry_.check()) {
        flush();
      }
      break;
    case 1:
      if (active) {
        if (active_frames_ > settings_.Start_frame_threshold) {
          recorder_.commit_start();
          recording_state_ = 2;
          active_frames_ = 0;
        } else {
          active_frames_ += 1;
        }
      } else {
        recorder_.cancel_start();
        recording_state_ = 0;
        active_frames_ = 0;
      }
      break;
    case 2:
      if (!active) {
        recorder_.end();
        recording_state_ = 3;
        active_frames_ += 1;
      }
      break;
    case 3:
      if (active) {
        recorder_.cancel_end();
        recording_state_ = 2;
        active_frames_ = 0;
      } else {
        deliver();
        if (!parts_.producer.request_pool().empty()) retry_.start();
        recorder_.commit_end();
        active_frames_ = 0;
        recording_state_ = 0;
      }
      break;
  }
}

void AudioWatcher::deliver() {
  try {
    parts_.producer.createAudioActivityEvent(recorder_.window_or_unknown(), *recorder_.start_time,
                                             *recorder_.end_time);
  } catch (const std::exception& e) {
    logger()->error("the audio record could not be delivered: {}", e.what());
  }
}

void AudioWatcher::flush() {
  try {
    parts_.producer.flushEvents();
  } catch (const std::exception& e) {
    logger()->error("the waiting audio records could not be sent: {}", e.what());
  }
  const bool waiting = !parts_.producer.request_pool().empty();
  retry_.reset();
  if (waiting) retry_.start();
}

AudioWatcherSettings embedded_audio_settings(int port) {
  AudioWatcherSettings s;
  s.producer = delivery::embedded_producer_settings(port);
  s.producer.records = delivery::RecordPath::kAudio;
  s.audio_config_target =
      "http://127.0.0.1:" + std::to_string(port) + "/api/Activity/DaemonSettings/1/";
  return s;
}

AudioWatcherSettings stand_alone_audio_settings(const delivery::ConfigManager& config) {
  AudioWatcherSettings s;
  s.producer = delivery::stand_alone_producer_settings(config);
  s.producer.records = delivery::RecordPath::kAudio;
  s.audio_config_source =
      std::string(text::trim_ascii(config.get("Audio", "AUDIO_CONFIG_SOURCE", "")));
  s.audio_config_target =
      std::string(text::trim_ascii(config.get("Audio", "AUDIO_CONFIG_TARGET", "")));
  s.audio_file_prefix = config.get("Audio", "AUDIO_FILE_PREFIX", "audio-");
  return s;
}

void audio_watcher_start(StopFlag& stop_flag, bool stand_alone, int port) {
  auto log = logger();
  std::unique_ptr<delivery::EventProducer> producer;
  std::unique_ptr<probes::AudioProbe> audio;
  std::unique_ptr<probes::WindowProbe> probe;
  std::unique_ptr<AudioWatcher> watcher;
  try {
    std::optional<delivery::ConfigManager> config;
    AudioWatcherSettings s;
    if (stand_alone) {
      config.emplace();
      s = stand_alone_audio_settings(*config);
    } else {
      s = embedded_audio_settings(port);
    }
    AudioSettings settings;
    if (s.audio_config_source == "remote") {
      log->info("get_settings_from_remote: {}", s.audio_config_target);
      settings.get_settings_from_remote(s.audio_config_target, s.producer.post_url,
                                        s.producer.user_name, s.producer.password,
                                        s.producer.ev_producer_class == "HttpEventProducer");
    } else {
      if (!config) config.emplace();
      log->info("get_settings_from_local: {}", config->config_file().string());
      settings.get_settings_from_local(*config);
    }
    if (!settings.usable()) {
      log->error("no usable audio settings, the audio watcher ends: {}", settings.problem());
      stop_flag.clear();
      return;
    }
    producer = delivery::create_producer(s.producer, s.audio_file_prefix);
    audio = probes::make_audio_probe();
    probe = std::make_unique<PrivateWindowProbe>(
        probes::system_window_probe(),
        privacy::rule_source(AppPaths{get_app_dir(), {}, {}}.privacy_rules()),
        privacy::Subject::kLabel);
    watcher = std::make_unique<AudioWatcher>(
        AudioWatcherParts{*audio, *probe, *producer, system_clock(),
                          user_pause(recording_pause_file(get_app_dir()), system_clock())},
        settings, s.producer.time_zone);
  } catch (const std::exception& e) {
    log->error("the audio watcher cannot start: {}", e.what());
    stop_flag.clear();
    return;
  }
  watcher->run(stop_flag, [&stop_flag](Seconds d) { stop_flag.wait_for(d); });
}

}  // namespace vk::watchers
