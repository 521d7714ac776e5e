#include "common/midnight_file_sink.h"

#include <date/date.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <system_error>
#include <vector>

namespace vk::log {
namespace fs = std::filesystem;

std::chrono::sys_days local_day(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return date::sys_days{date::year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
}

MidnightFileSink::MidnightFileSink(fs::path path, int keep, LocalDayFn day_of)
    : path_(std::move(path)), keep_(keep), day_of_(std::move(day_of)) {
  std::error_code ec;
  auto mtime = fs::last_write_time(path_, ec);
  if (!ec) {
    auto sys = std::chrono::file_clock::to_sys(mtime);
    file_day_ = day_of_(std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
  }
}

MidnightFileSink::~MidnightFileSink() {
  if (file_) std::fclose(file_);
}

void MidnightFileSink::open_file() {
  if (file_) return;
  fs::create_directories(path_.parent_path());
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) throw spdlog::spdlog_ex("cannot open log file " + path_.string(), errno);
}

void MidnightFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  auto day = day_of_(msg.time);
  if (file_day_ && day > *file_day_) rotate(*file_day_);
  if (!file_day_ || day > *file_day_) file_day_ = day;
  open_file();
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  std::fwrite(formatted.data(), 1, formatted.size(), file_);
  std::fflush(file_);
}

void MidnightFileSink::flush_() {
  if (file_) std::fflush(file_);
}

void MidnightFileSink::rotate(std::chrono::sys_days day) {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  auto target = path_;
  target += "." + date::format("%F", day);
  std::error_code ec;
  fs::remove(target, ec);
  fs::rename(path_, target, ec);
  remove_old();
}

void MidnightFileSink::remove_old() {
  const std::string prefix = path_.filename().string() + ".";
  static const std::regex kDated(R"(\d{4}-\d{2}-\d{2})");
  std::vector<fs::path> rotated;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path_.parent_path(), ec)) {
    auto name = e.path().filename().string();
    if (name.size() == prefix.size() + 10 && name.compare(0, prefix.size(), prefix) == 0 &&
        std::regex_match(name.substr(prefix.size()), kDated)) {
      rotated.push_back(e.path());
    }
  }
  if (static_cast<int>(rotated.size()) <= keep_) return;
  std::sort(rotated.begin(), rotated.end());  // dates sort as text
  for (size_t i = 0; i + keep_ < rotated.size(); ++i) fs::remove(rotated[i], ec);
}

}  // namespace vk::log
