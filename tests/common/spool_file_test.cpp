// Spool files take an upload as it arrives and are either kept, under a
// name that was free, or gone.
#include "common/spool_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

std::size_t files_in(const fs::path& dir) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    ++n;
  }
  return n;
}

TEST(SpoolFile, IsMovedWholeToAFreeNameAndNeverOverAnotherFile) {
  testing::TempDir dir;
  const fs::path spool = dir / "spool";
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
  testing::write_text(dir / "taken", "kept");

  SpoolFile file(spool);
  file.write(std::string_view(bytes).substr(0, 10));
  file.write(std::string_view(bytes).substr(10));  // more than its buffer at once
  EXPECT_EQ(file.size(), bytes.size());
  EXPECT_FALSE(file.move_to(dir / "taken"));
  EXPECT_EQ(testing::read_text(dir / "taken"), "kept");
  ASSERT_TRUE(file.move_to(dir / "free"));
  EXPECT_EQ(testing::read_text(dir / "free"), bytes);
  EXPECT_EQ(files_in(spool), 0u);
}

TEST(SpoolFile, IsRemovedWhenDroppedUnlessMoved) {
  testing::TempDir dir;
  const fs::path spool = dir / "spool";
  {
    SpoolFile file(spool);
    file.write("part of an upload");
    EXPECT_EQ(files_in(spool), 1u);
  }
  EXPECT_EQ(files_in(spool), 0u);
  {
    SpoolFile file(spool);
    file.write("a whole upload");
    ASSERT_TRUE(file.move_to(dir / "kept"));
  }
  EXPECT_EQ(testing::read_text(dir / "kept"), "a whole upload");
}

TEST(SpoolFile, FilesOfProcessesThatNoLongerRunAreRemovedAtStart) {
  testing::TempDir dir;
  const fs::path spool = dir / "spool";
  // A process that left a spool file behind, as a kill during an upload does.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SpoolFile* left = new SpoolFile(spool);
    left->write("cut short");
    left->finish();
    ::_exit(0);  // no destructor runs, as with a kill
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  SpoolFile own(spool);
  testing::write_text(spool / "notes.txt", "not a spool file");
  ASSERT_EQ(files_in(spool), 3u);

  EXPECT_EQ(remove_stale_spool_files(spool), 1);
  EXPECT_TRUE(fs::exists(own.path()));
  EXPECT_TRUE(fs::exists(spool / "notes.txt"));
  EXPECT_EQ(remove_stale_spool_files(dir / "missing"), 0);
}

}  // namespace
}  // namespace vk
