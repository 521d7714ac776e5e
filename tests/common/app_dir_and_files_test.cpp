#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "common/app_dir.h"
#include "common/files.h"
#include "common/paths.h"
#include "testing/read_only_folder.h"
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

// Uploads stay in the resource directory's media folder while this process
// may write there, and go to the data directory otherwise.
TEST(UploadDir, IsTheShippedMediaFolderOnlyWhenItCanBeWritten) {
  testing::TempDir dir;
  const AppPaths base{dir / "data", dir / "resources", {}};
  // No resource directory at all.
  EXPECT_EQ(with_upload_dir(base).media_dir(), dir / "data" / "media");

  std::filesystem::create_directories(base.resource_dir);
  EXPECT_EQ(with_upload_dir(base).media_dir(),
            base.shipped_media_dir());  // created on first upload
  std::filesystem::create_directories(base.shipped_media_dir());
  EXPECT_EQ(with_upload_dir(base).media_dir(), base.shipped_media_dir());
  {
    testing::ReadOnlyFolder read_only(base.shipped_media_dir());
    if (!read_only.ok()) GTEST_SKIP() << "cannot take write access away here";
    const AppPaths chosen = with_upload_dir(base);
    EXPECT_EQ(chosen.media_dir(), dir / "data" / "media");
    EXPECT_EQ(chosen.shipped_media_dir(), base.shipped_media_dir());
    EXPECT_EQ(chosen.audio_settings_template(), base.shipped_media_dir() / "audio_settings.json");
  }
  {
    std::filesystem::remove(base.shipped_media_dir());
    testing::ReadOnlyFolder read_only(base.resource_dir);
    ASSERT_TRUE(read_only.ok());
    EXPECT_EQ(with_upload_dir(base).media_dir(), dir / "data" / "media");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));  // nothing is created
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

TEST(Files, AMappedFileShowsTheBytesOfTheFile) {
  testing::TempDir dir;
  // several pages, a NUL inside, no line break at the end
  std::string bytes(3 * 4096 + 17, 'a');
  bytes[5000] = '\0';
  bytes.back() = 'z';
  write_file_atomic(dir / "big.csv", bytes);
  write_file_atomic(dir / "empty.csv", "");
  {
    const MappedFile mapped(dir / "big.csv");
    EXPECT_TRUE(mapped.bytes() == bytes);
  }
  EXPECT_TRUE(MappedFile(dir / "empty.csv").bytes().empty());
  EXPECT_THROW(MappedFile(dir / "nope.csv"), FileError);
  EXPECT_THROW(MappedFile(dir.path()), FileError);  // a folder maps nothing
}

// The id of a process that has ended.
pid_t ended_process() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(Files, StartRemovesTheTemporaryFilesOfEndedWritersOnly) {
  testing::TempDir dir;
  const std::string dead = std::to_string(ended_process());
  const std::string alive = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"audio_settings.json.tmp-" + dead, true},
      {"my_app_config.json.tmp-" + dead, true},
      {"audio_settings.json.tmp-" + alive, false},
      {"audio_settings.json", false},
      {"notes.tmp-", false},
      {"notes.tmp-12ab", false},
      {".tmp-" + dead, false},
  };
  for (const auto& c : cases) testing::write_text(dir / c.name, "x");
  EXPECT_EQ(remove_stale_temp_files(dir.path()), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed);
  }
  EXPECT_EQ(remove_stale_temp_files(dir.path() / "missing"), 0);
}

}  // namespace
}  // namespace vk
