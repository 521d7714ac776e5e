// Where uploads are kept: in the resource directory's media folder while the
// user may write there (a build tree, an installation in the home folder),
// else in the media folder of the data directory (a system-wide
// installation). Both are served under the same /media/ URLs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "system/system_test_support.h"
#include "testing/read_only_folder.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;

// Every path under `dir` with its size, to show that nothing was written.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    out.push_back(fs::relative(e.path(), dir).string() + " " +
                  (e.is_regular_file() ? std::to_string(e.file_size()) : "dir"));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The server over a resource directory that this process may not write to.
class ReadOnlyResourcesTest : public SystemTest {
 protected:
  ReadOnlyResourcesTest()
      : read_only_media_(std::make_unique<ReadOnlyFolder>(resources_ / "media")),
        read_only_root_(std::make_unique<ReadOnlyFolder>(resources_)),
        before_(listing(resources_)) {}

  void SetUp() override {
    if (!read_only_media_->ok() || !read_only_root_->ok()) {
      GTEST_SKIP() << "cannot take write access to a folder away here";
    }
    SystemTest::SetUp();
  }

  fs::path data_media() const { return paths().data_dir / "media"; }

  std::unique_ptr<ReadOnlyFolder> read_only_media_;
  std::unique_ptr<ReadOnlyFolder> read_only_root_;
  const std::vector<std::string> before_;
};

TEST_F(ReadOnlyResourcesTest, AnUploadLandsInTheDataDirectoryAndIsServed) {
  auto r = upload("old db.sqlite3", "bytes of a database");
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json()["path"], (fs::absolute(data_media()) / "old_db.sqlite3").string());
  EXPECT_EQ(read_text(data_media() / "old_db.sqlite3"), "bytes of a database");

  auto served = get("/media/old_db.sqlite3");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "bytes of a database");
  EXPECT_EQ(get("/system/dbupload/").json()[0]["contents"], url("/media/old_db.sqlite3"));
  EXPECT_EQ(listing(resources_), before_);
}

TEST_F(ReadOnlyResourcesTest, TheShippedMediaFilesAreStillServed) {
  ASSERT_EQ(upload("notes.txt", "notes").status, 201);
  auto r = get("/media/audio_settings.json");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, read_text(resources_ / "media" / "audio_settings.json"));
  EXPECT_EQ(get("/media/missing.txt").status, 404);
}

TEST_F(ReadOnlyResourcesTest, AnUploadedDatabaseIsReadFromTheDataDirectory) {
  const std::string path = upload_file(make_db("old.sqlite3", ""));
  EXPECT_EQ(fs::path(path).parent_path(), fs::absolute(data_media()));
  auto info = get("/system/dbinfo/?file=" + q(path));
  ASSERT_EQ(info.status, 200) << info.body;
  EXPECT_EQ(info.json().size(), 8u);
  EXPECT_EQ(listing(resources_), before_);
}

// A writable resource directory keeps receiving uploads, as it always has.
class WritableResourcesTest : public SystemTest {};

TEST_F(WritableResourcesTest, AnUploadLandsInTheResourceMediaFolder) {
  auto r = upload("old db.sqlite3", "bytes of a database");
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json()["path"], (fs::absolute(resources_ / "media") / "old_db.sqlite3").string());
  EXPECT_EQ(get("/media/old_db.sqlite3").body, "bytes of a database");
  EXPECT_FALSE(fs::exists(paths().data_dir / "media"));
}

}  // namespace
}  // namespace vk::testing
