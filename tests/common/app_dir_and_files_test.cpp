#include <gtest/gtest.h>

#include <map>

#include "common/app_dir.h"
#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk {
namespace {

TEST(AppDir, FollowsEachPlatformsRule) {
  std::map<std::string, std::string> env = {{"HOME", "/home/u"}, {"LOCALAPPDATA", "C:/Local"}};
  EnvLookup lookup = [&](const char* n) -> std::optional<std::string> {
    auto it = env.find(n);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(app_dir_for(Platform::kLinux, lookup), "/home/u/.ve-karo");
  EXPECT_EQ(app_dir_for(Platform::kMacOS, lookup), "/home/u/Library/Application Support/Ve-Karo");
  EXPECT_EQ(app_dir_for(Platform::kWindows, lookup), std::filesystem::path("C:/Local") / "Ve-Karo");
  env.erase("LOCALAPPDATA");
  try {
    app_dir_for(Platform::kWindows, lookup);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "LOCALAPPDATA is not set");
  }
}

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoSibling) {
  testing::TempDir dir;
  write_file_atomic(dir / "f.json", "first");
  write_file_atomic(dir / "f.json", "second");
  EXPECT_EQ(read_file(dir / "f.json"), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_THROW(write_file_atomic(dir / "missing" / "f.json", "x"), FileError);
  EXPECT_THROW(read_file(dir / "nope"), FileError);
}

}  // namespace
}  // namespace vk
