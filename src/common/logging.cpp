#include "common/logging.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>

#include <map>
#include <mutex>
#include <string>

#include "common/midnight_file_sink.h"

namespace vk::log {
namespace {

// Writes the level names DEBUG, INFO, WARNING, ERROR, CRITICAL.
class LevelName final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view name;
    switch (msg.level) {
      case spdlog::level::trace:
      case spdlog::level::debug:
        name = "DEBUG";
        break;
      case spdlog::level::info:
        name = "INFO";
        break;
      case spdlog::level::warn:
        name = "WARNING";
        break;
      case spdlog::level::err:
        name = "ERROR";
        break;
      default:
        name = "CRITICAL";
        break;
    }
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelName>();
  }
};

// One log file with the loggers that write to it.
class Family {
 public:
  Family(std::string file_name, std::string pattern, spdlog::level::level_enum level)
      : file_name_(std::move(file_name)),
        pattern_(std::move(pattern)),
        level_(level),
        dist_(std::make_shared<spdlog::sinks::dist_sink_mt>()) {}

  void attach(const std::filesystem::path& logs_dir) {
    std::lock_guard lock(mu_);
    auto path = logs_dir / file_name_;
    if (attached_ == path) return;
    std::filesystem::create_directories(logs_dir);
    auto sink = std::make_shared<MidnightFileSink>(path);
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    formatter->add_flag<LevelName>('*').set_pattern(pattern_);
    sink->set_formatter(std::move(formatter));
    dist_->set_sinks({sink});
    attached_ = path;
  }

  void detach() {
    std::lock_guard lock(mu_);
    dist_->set_sinks({});
    attached_.clear();
  }

  std::shared_ptr<spdlog::logger> get(const std::string& name) {
    std::lock_guard lock(mu_);
    auto& slot = loggers_[name];
    if (!slot) {
      slot = std::make_shared<spdlog::logger>(name, dist_);
      slot->set_level(level_);
      slot->flush_on(spdlog::level::trace);
    }
    return slot;
  }

 private:
  const std::string file_name_;
  const std::string pattern_;
  const spdlog::level::level_enum level_;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> dist_;
  std::mutex mu_;
  std::filesystem::path attached_;                                  // guarded by mu_
  std::map<std::string, std::shared_ptr<spdlog::logger>> loggers_;  // guarded by mu_
};

Family& daemon_family() {
  static Family f("daemon.log", "%Y-%m-%d %H:%M:%S,%e - %n - %* - %v", spdlog::level::debug);
  return f;
}

Family& server_family() {
  static Family f("server.log", "%Y-%m-%d %H:%M:%S,%e - %n:%# - %* - %v", spdlog::level::info);
  return f;
}

}  // namespace

std::shared_ptr<spdlog::logger> setup_logger(const std::filesystem::path& logs_dir) {
  daemon_family().attach(logs_dir);
  return get_logger();
}

std::shared_ptr<spdlog::logger> get_logger(std::string_view module) {
  std::string name = "VeKaro";
  if (!module.empty()) name += "." + std::string(module);
  return daemon_family().get(name);
}

void setup_server_logging(const std::filesystem::path& logs_dir) {
  server_family().attach(logs_dir);
}

std::shared_ptr<spdlog::logger> server_logger(std::string_view name) {
  return server_family().get(std::string(name));
}

void shutdown_files() {
  daemon_family().detach();
  server_family().detach();
}

}  // namespace vk::log
