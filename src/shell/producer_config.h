// The working-directory override of the event producer kind.
#pragma once

#include <filesystem>
#include <string>

namespace vk::shell {

inline constexpr const char* kDefaultProducerClass = "HttpEventProducerLocal";
inline constexpr const char* CONFIG_FILE = "config.ini";

// The value of Ev_producer_class in [DEFAULT] of `config_file` when the file
// exists; otherwise, or when the key is absent ("EventProducer not defined")
// or the file cannot be parsed, the default, with a warning in the log.
std::string read_producer_class(const std::filesystem::path& config_file);

}  // namespace vk::shell
