#include "probes/linux/process_name.h"

#include <filesystem>

#include "common/text.h"

namespace vk::probes {

std::optional<std::string> process_executable_name(long pid) {
  if (pid <= 0) return std::nullopt;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return std::nullopt;
  std::string name = exe.filename().string();
  const std::string deleted = " (deleted)";  // an executable replaced on disk
  if (name.size() > deleted.size() && name.ends_with(deleted)) {
    name.resize(name.size() - deleted.size());
  }
  if (name.empty()) return std::nullopt;
  return text::replace_invalid_utf8(name);
}

}  // namespace vk::probes
