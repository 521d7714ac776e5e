// Database upload, its history, and the table information of a database file,
// including the rule that only uploaded files can be named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "system/system_test_support.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;

class DatabaseUploadTest : public SystemTest {
 protected:
  std::vector<std::string> info_names(const Reply& r) {
    std::vector<std::string> names;
    for (const auto& t : r.json()) names.push_back(t["name"]);
    return names;
  }
};

TEST_F(DatabaseUploadTest, TheRootListsTheHistoryCollection) {
  auto r = get("/system/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"UpdateHistory":")" + url("/system/UpdateHistory/") + R"("})");
}

TEST_F(DatabaseUploadTest, UploadStoresTheCopyAndTheRecordAsSent) {
  auto r = upload("old db.sqlite3", "bytes of a database");
  ASSERT_EQ(r.status, 201) << r.body;
  const fs::path path = r.json()["path"].get<std::string>();
  EXPECT_EQ(path, fs::absolute(media()) / "old_db.sqlite3");
  EXPECT_EQ(read_text(path), "bytes of a database");
  EXPECT_EQ(r.json()["f_id"], 1);

  // The same name again: a second copy under another name.
  auto second = upload("old db.sqlite3", "other bytes");
  ASSERT_EQ(second.status, 201);
  EXPECT_NE(second.json()["path"], r.json()["path"]);
  EXPECT_EQ(second.json()["f_id"], 2);

  auto list = get("/system/dbupload/");
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.json().size(), 2u);
  EXPECT_EQ(list.json()[0].dump(),
            R"({"fileName":"old db.sqlite3","uploadTime":"2024-05-02T10:00:00+09:00",)"
            R"("contents":")" +
                url("/media/old_db.sqlite3") + R"(","status":"uploaded"})");
  EXPECT_EQ(get("/system/UpdateHistory/").body, list.body);
  EXPECT_EQ(get("/media/old_db.sqlite3").body, "bytes of a database");
}

TEST_F(DatabaseUploadTest, AnInvalidUploadAnswers400AndStoresNothing) {
  MultipartForm missing;
  missing.field("fileName", "x.sqlite3");
  auto r = send("POST", "/system/dbupload/", missing.body(), missing.content_type());
  ASSERT_EQ(r.status, 400);
  std::vector<std::string> keys;
  const Json errors = r.json();
  for (const auto& [k, v] : errors.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("uploadTime", "contents", "status"));

  EXPECT_EQ(upload("empty.sqlite3", "").status, 400);
  EXPECT_EQ(upload(std::string(101, 'x'), "data").status, 400);
  EXPECT_EQ(send("POST", "/system/dbupload/", R"({"fileName":"a"})").status, 400);
  EXPECT_EQ(count_rows("system_dbupdatehistory"), 0);
  EXPECT_FALSE(fs::exists(media() / "empty.sqlite3"));
}

TEST_F(DatabaseUploadTest, HistoryRecordsCanBeReadChangedAndDeleted) {
  const std::string path = upload("a.sqlite3", "A").json()["path"];
  ASSERT_EQ(upload("b.sqlite3", "B").status, 201);

  auto one = get("/system/UpdateHistory/1/");
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(one.json()["fileName"], "a.sqlite3");
  EXPECT_FALSE(one.json().contains("id"));
  EXPECT_EQ(get("/system/UpdateHistory/9/").status, 404);
  EXPECT_EQ(get("/system/UpdateHistory/x/").status, 404);

  MultipartForm status;
  status.field("status", "checked");
  auto patched = send("PATCH", "/system/UpdateHistory/1/", status.body(), status.content_type());
  ASSERT_EQ(patched.status, 200) << patched.body;
  EXPECT_EQ(patched.json()["status"], "checked");
  EXPECT_EQ(patched.json()["contents"], url("/media/a.sqlite3"));
  auto put = send("PUT", "/system/UpdateHistory/1/", status.body(), status.content_type());
  EXPECT_EQ(put.status, 400);

  auto created = upload_form("c.sqlite3", "C");
  auto c = send("POST", "/system/UpdateHistory/", created.body(), created.content_type());
  ASSERT_EQ(c.status, 201) << c.body;
  EXPECT_EQ(c.json()["contents"], url("/media/c.sqlite3"));

  // Another f_path, even a file of the media folder, deletes no file.
  EXPECT_EQ(del("/system/UpdateHistory/1/?f_path=" + q((media() / "b.sqlite3").string())).status,
            204);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(fs::exists(media() / "b.sqlite3"));
  EXPECT_EQ(get("/system/UpdateHistory/1/").status, 404);

  // The record's own path deletes its copy; a copy already gone deletes the record only.
  const std::string b_path = (fs::absolute(media()) / "b.sqlite3").string();
  EXPECT_EQ(del("/system/UpdateHistory/2/?f_path=" + q(b_path)).status, 204);
  EXPECT_FALSE(fs::exists(b_path));
  fs::remove(media() / "c.sqlite3");
  EXPECT_EQ(del("/system/UpdateHistory/3/?f_path=" + q((media() / "c.sqlite3").string())).status,
            204);
  EXPECT_EQ(count_rows("system_dbupdatehistory"), 0);
}

TEST_F(DatabaseUploadTest, ClearingTheHistoryDeletesEveryCopyAndRecord) {
  const std::string a = upload("a.sqlite3", "A").json()["path"];
  const std::string b = upload("b.sqlite3", "B").json()["path"];
  fs::remove(b);
  auto r = get("/system/history_clear/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "[]");
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(count_rows("system_dbupdatehistory"), 0);
  EXPECT_TRUE(fs::exists(media() / "audio_settings.json"));
}

TEST_F(DatabaseUploadTest, InformationWithoutFileCountsTheLiveDatabase) {
  insert_activities({{"2024-05-01 09:00:00"}, {"2024-05-01 09:01:00"}});
  auto r = get("/system/dbinfo/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(
      r.body,
      R"([{"name":"activities.Activity","count":2,"parents":null,"children":null,"replace":false},)"
      R"({"name":"activities.Perspective","count":1,"parents":null,"children":"2-3-4","replace":true},)"
      R"({"name":"activities.Category","count":0,"parents":"1","children":"3-4","replace":true},)"
      R"({"name":"activities.CategorizedKeyWord","count":0,"parents":"1-2","children":null,"replace":true},)"
      R"({"name":"activities.CategorizedActivity","count":0,"parents":"1-2","children":null,"replace":true},)"
      R"({"name":"activities.AudioActivity","count":0,"parents":null,"children":null,"replace":false},)"
      R"({"name":"activities.ActivityPredictor","count":0,"parents":null,"children":null,"replace":false},)"
      R"({"name":"activities.SystemSettings","count":1,"parents":null,"children":null,"replace":true}])");
}

TEST_F(DatabaseUploadTest, InformationOnAnUploadedFileLeavesOutTheTablesItLacks) {
  const auto old = make_db("old.sqlite3",
                           "DROP TABLE activities_audioactivity;"
                           "DROP TABLE activities_activitypredictor;"
                           "DROP TABLE system_vkmeta;"
                           "INSERT INTO activities_activity (start_time, duration, distance_x, "
                           "distance_y, strokes, scrolls, app, title) VALUES "
                           "('2024-05-01 00:00:00', 1, 0, 0, 0, 0, 'a', 't');");
  const std::string path = upload_file(old);
  auto r = get("/system/dbinfo/?file=" + q(path));
  ASSERT_EQ(r.status, 200);
  EXPECT_THAT(info_names(r),
              ElementsAre("activities.Activity", "activities.Perspective", "activities.Category",
                          "activities.CategorizedKeyWord", "activities.CategorizedActivity",
                          "activities.SystemSettings"));
  EXPECT_EQ(r.json()[0]["count"], 1);

  // A file of another kind inside the media folder answers an empty list.
  const std::string text = upload("notes.txt", "not a database").json()["path"];
  auto other = get("/system/dbinfo/?file=" + q(text));
  ASSERT_EQ(other.status, 200);
  EXPECT_EQ(other.body, "[]");
}

TEST_F(DatabaseUploadTest, AFileInWalModeIsReadWithoutCreatingAnythingBesideIt) {
  const auto wal = make_db("wal.sqlite3", "PRAGMA journal_mode=WAL;");
  const std::string path = upload_file(wal);
  auto r = get("/system/dbinfo/?file=" + q(path));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json().size(), 8u);
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-shm"));
  EXPECT_FALSE(fs::exists(path + "-journal"));
}

// Paths that name no uploaded file: every one answers 400 with a detail and
// creates nothing, for the information and for the table copy.
TEST_F(DatabaseUploadTest, OnlyFilesInsideTheMediaFolderCanBeNamed) {
  const auto outside = make_db("outside.sqlite3", "");
  fs::create_directories(media() / "folder");
  fs::create_symlink(outside, media() / "link.sqlite3");
  const fs::path missing_in_media = media() / "missing.sqlite3";
  const fs::path missing_folder = scratch() / "nowhere" / "db.sqlite3";
  const std::vector<std::string> refused = {
      outside.string(),
      (media() / ".." / ".." / "outside.sqlite3").string(),
      "../outside.sqlite3",
      (media() / "link.sqlite3").string(),
      missing_in_media.string(),
      missing_folder.string(),
      (media() / "folder").string(),
      paths().db().string(),
      "",
  };
  for (const auto& file : refused) {
    SCOPED_TRACE(file);
    for (const std::string& target :
         {"/system/dbinfo/?file=" + q(file),
          "/system/tbmigrate/?table=activities.Perspective&replace=true&file=" + q(file)}) {
      auto r = get(target);
      EXPECT_EQ(r.status, 400) << target;
      ASSERT_TRUE(r.is_json());
      EXPECT_TRUE(r.json().contains("detail"));
    }
  }
  EXPECT_FALSE(fs::exists(missing_in_media));
  EXPECT_FALSE(fs::exists(missing_folder.parent_path()));
  EXPECT_EQ(count_rows("activities_perspective"), 1);  // nothing was replaced
}

}  // namespace
}  // namespace vk::testing
