// Small helpers of the awatch tests: a settable clock, fixed instants, and a
// capture of what the watcher loggers write.
#pragma once

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/datetime.h"
#include "common/logging.h"
#include "testing/fake_clock.h"

namespace vk::testing {

// "2024-05-01T09:00:00+09:00", fraction allowed.
inline Instant at(const std::string& text) {
  auto t = parse_iso_input(text);
  if (!t) throw std::invalid_argument("not a date-time: " + text);
  return *t;
}

// Collects the lines of the named loggers ("awatch.producer", ...) as
// "level message" while it lives. Construct and destroy it on the test's thread.
class LogCapture {
 public:
  explicit LogCapture(std::vector<std::string> modules = {"awatch.producer", "awatch.session",
                                                          "awatch.settings", "awatch.config",
                                                          "awatch"})
      : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)) {
    sink_->set_pattern("%l %v");
    for (const auto& m : modules) {
      auto logger = log::get_logger(m);
      logger->sinks().push_back(sink_);
      loggers_.push_back(logger);
    }
  }
  ~LogCapture() {
    for (auto& logger : loggers_) {
      auto& sinks = logger->sinks();
      sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    auto out = sink_->last_formatted();
    for (auto& l : out) {
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    }
    return out;
  }
  // Whether a line holds `text`.
  bool has(std::string_view text) const {
    for (const auto& l : lines()) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string all() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
  std::vector<std::shared_ptr<spdlog::logger>> loggers_;
};

}  // namespace vk::testing
