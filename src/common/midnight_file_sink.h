// An spdlog sink that appends to one file and rotates it at local midnight.
//
// At the first record whose local day is later than the day of the records the
// file holds, the file is renamed to "<name>.<YYYY-MM-DD>" (that earlier day),
// a new file is started, and only the `keep` newest rotated files remain.
// The day of a record comes from `day_of`, so tests can pin the calendar;
// record times come from the spdlog message. Thread-safe (spdlog's sink mutex).
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace vk::log {

using LocalDayFn = std::function<std::chrono::sys_days(std::chrono::system_clock::time_point)>;

// The calendar day of `t` in the process's local time zone.
std::chrono::sys_days local_day(std::chrono::system_clock::time_point t);

class MidnightFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  MidnightFileSink(std::filesystem::path path, int keep = 7, LocalDayFn day_of = local_day);
  ~MidnightFileSink() override;

  const std::filesystem::path& path() const { return path_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  void open_file();
  void rotate(std::chrono::sys_days day);
  void remove_old();

  std::filesystem::path path_;
  int keep_;
  LocalDayFn day_of_;
  std::FILE* file_ = nullptr;
  std::optional<std::chrono::sys_days> file_day_;  // day of the newest record in the file
};

}  // namespace vk::log
