#include "shell/producer_config.h"

#include "common/files.h"
#include "common/ini.h"
#include "common/logging.h"

namespace vk::shell {

std::string read_producer_class(const std::filesystem::path& config_file) {
  if (!std::filesystem::exists(config_file)) return kDefaultProducerClass;
  auto log = log::get_logger();
  try {
    auto ini = IniFile::parse(read_file(config_file));
    if (auto v = ini.get("DEFAULT", "Ev_producer_class")) return *v;
    log->warn("EventProducer not defined");
  } catch (const std::exception& e) {
    log->warn("{} cannot be read ({}); using {}", config_file.string(), e.what(),
              kDefaultProducerClass);
  }
  return kDefaultProducerClass;
}

}  // namespace vk::shell
