// The export of everything: the zip's files, read back by the activity file
// import and the table copy into an emptied database, give the same records.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>

#include "backend/api_test_support.h"
#include "system/multipart_form.h"
#include "testing/wait_until.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;

class FullExportTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    insert_activities({
        {"2024-05-01 09:00:00", 600, "設計書.docx - Word", "WINWORD.EXE", 12.5, 3.25, 40, 2},
        {"2024-05-01 09:10:00.250000", 61, "a, \"quoted\" title\non two lines", "editor"},
        {"2024-05-01 09:11:01", 300, "blank", "blank"},
        {"2024-05-01 23:59:59.999999", 1, "mail", "browser", 0.1, 0.2, 0, 7},
    });
    open_db().exec(
        "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
        "start_title, longest_app, longest_title, another_app, another_title, selected, "
        "show_policy) VALUES "
        "('2024-05-01 00:30:00', '2024-05-01 01:00:00.500000', 1800, 'zoom', '定例会議', 'zoom', "
        "'定例会議', NULL, NULL, 0, 0),"
        "('2024-05-01 02:00:00.123456', '2024-05-01 02:05:00', 299, 'player', 'song, live', "
        "NULL, NULL, NULL, NULL, 0, 0);"
        "INSERT INTO activities_perspective (id, name, color, use_def_color, categorize_model, "
        "\"index\") VALUES (5, '仕事', '#123456', 0, 'PerspectiveModel', 2);"
        "INSERT INTO activities_category (id, name, color, perspective_id, \"index\") VALUES "
        "(50, '開発', '#ff0000', 5, 0), (51, '連絡', '#00ff00', 5, NULL);"
        "INSERT INTO activities_categorizedactivity (id, app, title, category_id) VALUES "
        "(500, 'editor', 'code', 50), (501, 'browser', 'mail', 51);"
        "INSERT INTO activities_categorizedkeyword (id, word, positive, category_id) VALUES "
        "(600, '設計', 1, 50), (601, 'ニュース', 0, 51);");
  }

  // Every row of `sql`, its values joined by "|" (NULL for null).
  std::vector<std::string> rows(const std::string& sql) {
    auto db = open_db();
    auto st = db.prepare(sql);
    std::vector<std::string> out;
    while (st.step()) {
      std::string row;
      for (int i = 0; i < st.column_count(); ++i) {
        row += (st.is_null(i) ? std::string("NULL") : st.get_text(i)) + "|";
      }
      out.push_back(row);
    }
    return out;
  }
  std::vector<std::string> activities() {
    return rows(
        "SELECT start_time, duration, distance_x, distance_y, strokes, scrolls, app, title "
        "FROM activities_activity ORDER BY start_time");
  }
  std::vector<std::string> audio_as_imported() {
    return rows(
        "SELECT start_time, end_time, duration, start_app, start_title FROM "
        "activities_audioactivity ORDER BY start_time");
  }
  std::vector<std::string> definitions() {
    std::vector<std::string> all;
    for (const char* sql : {"SELECT * FROM activities_perspective ORDER BY id",
                            "SELECT * FROM activities_category ORDER BY id",
                            "SELECT * FROM activities_categorizedactivity ORDER BY id",
                            "SELECT * FROM activities_categorizedkeyword ORDER BY id"}) {
      for (auto& r : rows(sql)) all.push_back(r);
    }
    return all;
  }

  // The entries of the zip `bytes`, by name.
  std::map<std::string, std::string> unzip(const std::string& bytes) {
    const fs::path file = scratch().path() / "export.zip";
    write_text(file, bytes);
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    EXPECT_NE(za, nullptr) << "zip error " << error;
    std::map<std::string, std::string> entries;
    if (!za) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, i, 0, &st);
      std::string content(st.size, '\0');
      zip_file_t* f = zip_fopen_index(za, i, 0);
      EXPECT_EQ(zip_fread(f, content.data(), st.size), static_cast<zip_int64_t>(st.size));
      zip_fclose(f);
      entries[st.name] = content;
    }
    zip_close(za);
    return entries;
  }

  Reply import_csv(const std::string& name, const std::string& csv, const std::string& query) {
    MultipartForm f;
    f.field("fileName", name)
        .field("uploadTime", "2024-06-01 10:00:00")
        .file("contents", name, csv)
        .field("startTime", "2024-05-01 00:00:00")
        .field("endTime", "2024-05-02 00:00:00")
        .field("dataCount", "1")
        .field("status", "uploading");
    return send("POST", "/api/Activity/file_upload/" + query, f.body(), f.content_type());
  }
};

TEST_F(FullExportTest, ExportThenImportIntoAnEmptyDatabaseGivesTheSameRecords) {
  const auto activities_before = activities();
  const auto audio_before = audio_as_imported();
  const auto definitions_before = definitions();
  ASSERT_EQ(activities_before.size(), 4u);

  Reply r = get("/api/ext/export/");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 300);
  auto files = unzip(r.body);

  ASSERT_EQ(get("/system/init_db/").status, 202);
  ASSERT_TRUE(activities().empty());
  ASSERT_TRUE(audio_as_imported().empty());

  Reply a = import_csv("activities.csv", files["activities.csv"], "");
  ASSERT_EQ(a.status, 201) << a.body;
  Reply b = import_csv("audio_activities.csv", files["audio_activities.csv"], "?table=audio");
  ASSERT_EQ(b.status, 201) << b.body;
  EXPECT_EQ(activities(), activities_before);
  EXPECT_EQ(audio_as_imported(), audio_before);

  // The database copy goes through the table copy, parents first.
  write_text(paths().media_dir() / "exported.sqlite3", files["db.sqlite3"]);
  const std::string file = (paths().media_dir() / "exported.sqlite3").string();
  for (const char* table : {"activities.Perspective", "activities.Category",
                            "activities.CategorizedActivity", "activities.CategorizedKeyWord"}) {
    Reply c = get("/system/tbmigrate/?replace=true&table=" + std::string(table) + "&file=" + file);
    ASSERT_EQ(c.status, 202) << c.body;
    EXPECT_EQ(c.json()["result"], "Complete") << table;
  }
  EXPECT_EQ(definitions(), definitions_before);
}

TEST_F(FullExportTest, TheZipHoldsEveryPartAndItsScratchFolderGoesAfterTheAnswer) {
  Reply r = get("/api/ext/export/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type").value_or(""), "application/zip");
  EXPECT_NE(r.header("Content-Disposition").value_or("").find("ve-karo-export-"),
            std::string::npos);
  auto files = unzip(r.body);
  std::vector<std::string> names;
  for (const auto& [name, content] : files) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"README.txt", "activities.csv", "audio_activities.csv",
                                             "db.sqlite3", "definitions.json"}));
  const Json defs = Json::parse(files["definitions.json"]);
  EXPECT_EQ(defs["categories"].size(), 2u);
  EXPECT_EQ(defs["categorized_keywords"][0]["word"], "設計");
  EXPECT_EQ(defs["perspectives"].back()["name"], "仕事");
  EXPECT_EQ(files["db.sqlite3"].rfind("SQLite format 3", 0), 0u);
  // The copy is one file that needs no write-ahead log beside it.
  EXPECT_EQ(files["db.sqlite3"][18], 1);
  const fs::path exports = paths().data_dir / "exports";
  EXPECT_TRUE(wait_until("the scratch folder removed",
                         [&] { return !fs::exists(exports) || fs::is_empty(exports); }));
}

}  // namespace
}  // namespace vk::testing
