// The name a window's process goes by, read from /proc.
#pragma once

#include <optional>
#include <string>

namespace vk::probes {

// The file name of process `pid`'s executable, as valid UTF-8 (" (deleted)"
// dropped when the file was replaced on disk); nothing when the process is
// gone or not ours to read.
std::optional<std::string> process_executable_name(long pid);

}  // namespace vk::probes
