// The two logs of the program.
//
// The desktop log: the logger "VeKaro" and its children "VeKaro.<module>" write
// to logs/daemon.log at DEBUG, one line per record:
//   2024-05-01 09:00:00,123 - VeKaro.bootstrap.GetServerPort - WARNING - message
// The server log: loggers whose names begin with "server" write to
// logs/server.log at INFO, with the source line of the logging statement:
//   2024-05-01 09:00:00,123 - server.request:42 - INFO - message
// (log server lines through SPDLOG_LOGGER_INFO and friends so the line is known).
// Both files rotate at local midnight and keep seven old files.
//
// Loggers may be fetched before set-up; their lines reach the file once it is
// set up. All functions are thread-safe.
#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace vk::log {

// Opens logs_dir/daemon.log (creating the folder) and answers the "VeKaro"
// logger. A second call with the same folder adds nothing; with another folder
// it moves the log there.
std::shared_ptr<spdlog::logger> setup_logger(const std::filesystem::path& logs_dir);

// "VeKaro" when `module` is empty, else "VeKaro." + module.
std::shared_ptr<spdlog::logger> get_logger(std::string_view module = {});

// Opens logs_dir/server.log, with the same rules as setup_logger.
void setup_server_logging(const std::filesystem::path& logs_dir);

// A server-side logger; `name` begins with "server" ("server", "server.request").
std::shared_ptr<spdlog::logger> server_logger(std::string_view name);

// Detaches both files (tests start from a clean state with it).
void shutdown_files();

}  // namespace vk::log
