// One libFuzzer target per parser of outside input: the build compiles this
// file once per entry point, naming it in VK_FUZZ_ENTRY.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/entry_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int status =
      vk::fuzz::VK_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char*>(data), size));
  if (status != 200 && status != 400) __builtin_trap();
  return 0;
}
