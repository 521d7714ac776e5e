#include "watchers/window_watcher.h"

#include <algorithm>
#include <charconv>

#include "common/app_dir.h"
#include "common/logging.h"
#include "common/paths.h"
#include "common/recording_pause.h"
#include "delivery/config_manager.h"
#include "watchers/private_window_probe.h"
#include "watchers/user_pause.h"
#include "watchers/window_probe_state.h"

namespace vk::watchers {
namespace {

// An application in front with an untitled window right after a titled one is
// usually between two windows of its own: the loop samples again at once,
// after this breather, instead of taking the untitled window for a new one.
constexpr Seconds kResampleBreather{0.05};

}  // namespace

WindowWatcher::WindowWatcher(WindowWatcherParts parts, Seconds poll_time, std::string time_zone)
    : parts_(std::move(parts)),
      poll_time_(poll_time),
      time_zone_(std::move(time_zone)),
      log_(log::get_logger("awatch.aw_start")) {}

WindowWatcher::~WindowWatcher() {
  if (ar_) ar_->stop();
}

void WindowWatcher::run(StopFlag& stop) {
  while (!stop.is_set()) poll();
  if (ar_) ar_->stop();
  stop.clear();
}

void WindowWatcher::poll() {
  if (parts_.paused_since) {
    if (auto since = parts_.paused_since()) {
      hold_for_pause(*since);
      if (parts_.pause) parts_.pause(poll_time_);
      return;
    }
    held_ = false;
  }
  sample();
  if (!decide()) {
    if (parts_.pause) parts_.pause(kResampleBreather);
    return;
  }
  if (parts_.pause) parts_.pause(poll_time_);
  check_gap();
}

void WindowWatcher::sample() {
  try {
    window_ = parts_.probe.get_window_info();
  } catch (const std::exception& e) {
    // The previous sample stands in for the missing one.
    log_->warn("{}", e.what());
  }
}

bool WindowWatcher::decide() {
  if (!last_window_) {
    last_window_ = window_;
    if (!ar_) {
      ar_ = std::make_unique<ActionRecorder>(time_zone_, parts_.listeners, parts_.clock,
                                             parts_.pause);
      ar_->start();
    } else {
      ar_->reset();
    }
    return true;
  }
  // From here on there is a sample: a window never goes back to absent.
  if (*window_ != *last_window_) {
    if (window_->app == last_window_->app && window_->title.empty()) return false;
    if (bp_ && bp_->comitted) {
      deliver_blank(*bp_);
    } else {
      deliver(*last_window_, std::nullopt);
    }
    bp_.reset();
    counter_ = 0;
    ar_->reset();
    last_window_ = window_;
    return true;
  }
  if (ar_->getInputFlag()) {
    ar_->resetInputFlag();
    counter_ = 0;
    if (bp_ && bp_->comitted) {
      deliver_blank(*bp_);
      ar_->reset();
    }
    bp_.reset();
    return true;
  }
  if (!bp_) bp_.emplace(parts_.clock.now());
  counter_ += 1;
  if (counter_ >= kIdlePolls && !bp_->comitted) {
    deliver(*last_window_, bp_->start_time);
    ar_->reset();
    bp_->comitted = true;
  }
  return true;
}

void WindowWatcher::check_gap() {
  const Instant now = parts_.clock.now();
  if (!current_loop_time_) {
    prev_loop_time_ = now;
  } else {
    prev_loop_time_ = current_loop_time_;
  }
  current_loop_time_ = now;
  if (*current_loop_time_ - *prev_loop_time_ < kGap) return;

  const Instant bp_st = *prev_loop_time_;
  if (ar_->start_time() < bp_st) {
    if (!bp_ || bp_->start_time > bp_st) bp_.emplace(bp_st);
    // Before the first sample there is no window to deliver a record for.
    if (ar_->start_time() < bp_->start_time && last_window_) {
      deliver(*last_window_, bp_->start_time);
    }
  }
  bp_.reset();
  counter_ = 0;
  ar_->reset();
}

void WindowWatcher::hold_for_pause(Instant since) {
  if (held_) return;
  held_ = true;
  const Instant now = parts_.clock.now();
  if (ar_ && last_window_) {
    if (bp_ && bp_->comitted) {
      // The idle stretch before the pause; delivered only when the pause was
      // noticed at once, so that no blank record reaches far into it.
      if (now - since < kGap) deliver_blank(*bp_);
    } else {
      const Instant end = std::min(since, now);
      if (ar_->start_time() < end) deliver(*last_window_, end);
    }
  }
  // The next unpaused poll starts afresh, as at the first poll.
  last_window_.reset();
  bp_.reset();
  counter_ = 0;
  prev_loop_time_.reset();
  current_loop_time_.reset();
}

void WindowWatcher::deliver(const WindowSample& window, std::optional<Instant> end_time) {
  try {
    delivery::RecorderData data = ar_->get_data();
    if (is_blank_window(window)) {
      // An omitted window: its time is kept, nothing of what was done in it.
      data.distance_x = data.distance_y = 0;
      data.strokes = data.scrolls = 0;
    }
    parts_.producer.createEvent(data, window, end_time);
  } catch (const std::exception& e) {
    log_->error("the record of {} could not be delivered: {}", window.app, e.what());
  }
}

void WindowWatcher::deliver_blank(const BlankPeriod& bp) {
  try {
    parts_.producer.createBlankEvent(bp.start_time);
  } catch (const std::exception& e) {
    log_->error("the blank record could not be delivered: {}", e.what());
  }
}

WindowWatcherSettings embedded_window_settings(int port) {
  WindowWatcherSettings s;
  s.producer = delivery::embedded_producer_settings(port);
  return s;
}

WindowWatcherSettings stand_alone_window_settings(const delivery::ConfigManager& config) {
  WindowWatcherSettings s;
  s.producer = delivery::stand_alone_producer_settings(config);
  if (auto text = config.get("DEFAULT", "Poll_time")) {
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec == std::errc() && end == text->data() + text->size() && value > 0) {
      s.poll_time = value;
    } else {
      log::get_logger("awatch.aw_start")
          ->warn("Poll_time '{}' is not a whole number of seconds; polling every {} s", *text,
                 s.poll_time);
    }
  }
  return s;
}

void aw_start(StopFlag& stop_flag, bool stand_alone, int port) {
  auto log = log::get_logger("awatch.aw_start");
  log->info("start application.");
  WindowWatcherSettings s;
  std::unique_ptr<delivery::EventProducer> producer;
  try {
    if (stand_alone) {
      delivery::ConfigManager config;
      s = stand_alone_window_settings(config);
    } else {
      s = embedded_window_settings(port);
    }
    log->info("poll_time= {}", s.poll_time);
    log->info("TIME_ZONE= {}", s.producer.time_zone);
    log->info("EV_PRODUCER_CLASS= {}", s.producer.ev_producer_class);
    log->info("POST_URL= {}", s.producer.post_url);
    log->info("DATA_FILE_PATH= {}", s.producer.data_file_path);
    log->info("ENCODING= {}", s.producer.encoding);
    log->info("FILE_ROTATE= {}", s.producer.file_rotate);
    producer = delivery::create_producer(s.producer, "");
  } catch (const std::exception& e) {
    log->error("the window watcher cannot start: {}", e.what());
    stop_flag.clear();
    return;
  }
  const AppPaths paths{get_app_dir(), {}, {}};
  publish_window_probe_state(paths.window_probe_state());
  PrivateWindowProbe probe(probes::system_window_probe(),
                           privacy::rule_source(paths.privacy_rules()),
                           privacy::Subject::kWindowRecord);
  WindowWatcher watcher({probe, *producer, probes::system_input_listeners(), system_clock(),
                         [&stop_flag](Seconds d) { stop_flag.wait_for(d); },
                         user_pause(recording_pause_file(paths.data_dir), system_clock())},
                        Seconds(s.poll_time), s.producer.time_zone);
  watcher.run(stop_flag);
}

}  // namespace vk::watchers
