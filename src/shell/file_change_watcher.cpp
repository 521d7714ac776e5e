#include "shell/file_change_watcher.h"

#include <iostream>
#include <system_error>

namespace vk::shell {

FileChangeWatcher::FileChangeWatcher(std::filesystem::path file, std::function<void()> handler,
                                     std::chrono::milliseconds interval)
    : file_(std::move(file)), handler_(std::move(handler)), interval_(interval) {}

std::optional<std::filesystem::file_time_type> FileChangeWatcher::read_time() const {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(file_, ec);
  if (ec) return std::nullopt;
  return t;
}

bool FileChangeWatcher::poll() {
  auto now = read_time();
  if (!now) return false;
  if (last_ && *now == *last_) return false;
  // A file that was missing when watching began counts as changed once it appears.
  last_ = now;
  handler_();
  return true;
}

void FileChangeWatcher::run(const StopFlag& stop) {
  std::cout << "------start checking the file: " << file_.string() << " -------" << std::endl;
  last_ = read_time();
  while (!stop.wait_for(interval_)) poll();
}

}  // namespace vk::shell
