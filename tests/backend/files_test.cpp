// The file folders /static/ (frontend) and /media/: files inside them are
// served with a type by extension; nothing outside them ever is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr const char* kSecret = "TOP-SECRET-CONTENT";

// Serves a scratch copy of the resources with links leading out of both
// folders, to a secret file and a secret folder beside them.
class FilesTest : public ApiTest {
 protected:
  FilesTest() {
    resources_ = copy_resources();
    write_text(scratch() / "secret.txt", kSecret);
    write_text(scratch() / "outside" / "secret.txt", kSecret);
    write_text(resources_ / "frontend" / "img" / "ロゴ 1.svg", "<svg/>");
    fs::create_directories(resources_ / "frontend" / "empty");
    fs::create_symlink(scratch() / "secret.txt", resources_ / "frontend" / "link_out.js");
    fs::create_directory_symlink(scratch() / "outside", resources_ / "frontend" / "linkdir");
    fs::create_symlink(scratch() / "secret.txt", resources_ / "media" / "link_out.json");
    fs::create_symlink("../../secret.txt", resources_ / "media" / "relative_out.json");
  }
};

TEST_F(FilesTest, FilesInsideTheFoldersAreServedWithTheirType) {
  struct Case {
    std::string target;
    fs::path file;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"/static/app.js", "frontend/app.js", "text/javascript"},
      {"/static/style.css", "frontend/style.css", "text/css"},
      {"/static/logo.png", "frontend/logo.png", "image/png"},
      {"/static/img/%E3%83%AD%E3%82%B4%201.svg", "frontend/img/ロゴ 1.svg", "image/svg+xml"},
      {"/media/audio_settings.json", "media/audio_settings.json", "application/json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Reply r = get(c.target);
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.header("Content-Type").value_or(""), StartsWith(c.type));
    EXPECT_EQ(r.body, read_text(resources_ / c.file));
  }
}

TEST_F(FilesTest, MediaFilesAreServedAsSandboxedDownloads) {
  // An upload named like a page would otherwise run its script on this origin.
  write_text(resources_ / "media" / "report.html", "<script>fetch('/api/Activity/')</script>");
  for (const char* target : {"/media/report.html", "/media/audio_settings.json"}) {
    SCOPED_TRACE(target);
    Reply r = get(target);
    ASSERT_EQ(r.status, 200);
    EXPECT_THAT(r.header("Content-Disposition").value_or(""), StartsWith("attachment"));
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_THAT(r.header("Content-Security-Policy").value_or(""), StartsWith("sandbox"));
  }
  // The dashboard's own files are not downloads.
  EXPECT_FALSE(get("/static/app.js").header("Content-Disposition"));
}

TEST_F(FilesTest, TheDashboardPageCarriesAStrictContentSecurityPolicy) {
  Reply r = get("/dashboard");
  ASSERT_EQ(r.status, 200);
  const std::string policy = r.header("Content-Security-Policy").value_or("");
  for (const char* part : {"default-src 'self'", "script-src 'self'", "object-src 'none'",
                           "frame-ancestors 'none'", "connect-src 'self'"}) {
    EXPECT_THAT(policy, HasSubstr(part));
  }
  EXPECT_THAT(policy, Not(HasSubstr("unsafe-eval")));
}

TEST_F(FilesTest, MissingFilesAndFoldersAnswerNotFound) {
  for (const std::string target : {"/static/missing.js", "/static/img", "/static/img/",
                                   "/static/empty/", "/static/", "/media/", "/media/nothing.mp3"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(get(target).status, 404);
  }
}

TEST_F(FilesTest, PathsLeadingOutOfTheFolderAnswerNotFound) {
  for (const std::string& target : std::vector<std::string>{
           "/static/../templates/index.html",
           "/static/img/../../fixture.json",
           "/static/%2e%2e/fixture.json",
           "/static/%2E%2E/%2E%2E/secret.txt",
           "/static/..%2ffixture.json",
           "/static/..%2F..%2Fsecret.txt",
           "/static/img%2f..%2f..%2ffixture.json",
           "/static//etc/passwd",
           "/static/%2fetc%2fpasswd",
           "/static/" + (scratch() / "secret.txt").string(),
           "/static/..\\fixture.json",
           "/static/link_out.js",
           "/static/linkdir/secret.txt",
           "/media/../db.sqlite3",
           "/media/%2e%2e/fixture.json",
           "/media/link_out.json",
           "/media/relative_out.json",
       }) {
    SCOPED_TRACE(target);
    Reply r = get(target);
    EXPECT_EQ(r.status, 404);
    EXPECT_THAT(r.body, Not(HasSubstr(kSecret)));
  }
}

}  // namespace
}  // namespace vk::testing
