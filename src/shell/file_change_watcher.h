// Watches one file's modification time and calls a handler after each change.
//
// A change is any difference from the remembered time, forwards or backwards.
// A missing or unreadable file is not a change; the next successful read of a
// time that differs from the remembered one is. Runs on its own thread; the
// handler runs on that thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "common/stop_flag.h"

namespace vk::shell {

class FileChangeWatcher {
 public:
  FileChangeWatcher(std::filesystem::path file, std::function<void()> handler,
                    std::chrono::milliseconds interval = std::chrono::seconds(2));

  // Prints the start line, remembers the current time, then polls every
  // interval until `stop` is set.
  void run(const StopFlag& stop);

  // One poll: reads the time and calls the handler when it changed. Answers
  // whether the handler was called.
  bool poll();

 private:
  std::optional<std::filesystem::file_time_type> read_time() const;

  std::filesystem::path file_;
  std::function<void()> handler_;
  std::chrono::milliseconds interval_;
  std::optional<std::filesystem::file_time_type> last_;
};

}  // namespace vk::shell
