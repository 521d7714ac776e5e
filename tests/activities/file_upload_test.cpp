// The activity file import and the upload store it shares with the database
// upload: safe stored names, CSV rows by position, duplicates, and the
// failures that keep the rows before them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "activities/modules/upload_store.h"
#include "backend/api_test_support.h"
#include "common/logging.h"
#include "common/text.h"
#include "system/multipart_form.h"

namespace vk::testing {
namespace {
namespace fs = std::filesystem;
using activities::get_valid_filename;
using activities::media_file;
using activities::split_extension;
using activities::UploadStore;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ---- upload store ---------------------------------------------------------

TEST(UploadNames, KeepLettersAndDigitsOfAnyScript) {
  struct Case {
    const char* sent;
    const char* stored;
  } cases[] = {
      {"  my log.csv ", "my_log.csv"},
      {"作業ログ 2024年.csv", "作業ログ_2024年.csv"},
      {"Über-Straße_1.txt", "Über-Straße_1.txt"},
      {"a$b%c&(d).csv", "abcd.csv"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\me\\log.csv", "log.csv"},
      {"tab\there.csv", "tabhere.csv"},
      {"...csv", "...csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_valid_filename(c.sent), c.stored) << c.sent;
  for (const char* unusable : {"", "   ", "..", ".", "$$$", "dir/"}) {
    EXPECT_THROW(get_valid_filename(unusable), activities::UnusableFileName) << unusable;
  }
}

TEST(UploadNames, SplitBeforeTheLastExtension) {
  EXPECT_EQ(split_extension("a.tar.gz"), std::make_pair(std::string("a.tar"), std::string(".gz")));
  EXPECT_EQ(split_extension(".profile"), std::make_pair(std::string(".profile"), std::string()));
  EXPECT_EQ(split_extension("noext"), std::make_pair(std::string("noext"), std::string()));
}

TEST(UploadStoreTest, ATakenNameGetsASevenCharacterSuffixBeforeTheExtension) {
  TempDir dir;
  UploadStore store(dir / "media");
  EXPECT_EQ(store.save("log 1.csv", "a"), "log_1.csv");
  const std::string second = store.save("log 1.csv", "b");
  EXPECT_TRUE(std::regex_match(second, std::regex("log_1_[A-Za-z0-9]{7}\\.csv"))) << second;
  EXPECT_EQ(read_text(store.path_of("log_1.csv")), "a");
  EXPECT_EQ(read_text(store.path_of(second)), "b");
}

TEST(UploadStoreTest, ALongNameIsShortenedToHundredCharactersWithItsSuffix) {
  TempDir dir;
  UploadStore store(dir / "media");
  // 96 two-byte letters + ".csv" = 100 characters.
  std::string name;
  for (int i = 0; i < 96; ++i) name += "é";
  name += ".csv";
  EXPECT_EQ(store.save(name, "x"), name);
  const std::string second = store.save(name, "y");
  EXPECT_EQ(text::count_chars(second), 100u);
  EXPECT_TRUE(std::regex_search(second, std::regex("^(é){88}_[A-Za-z0-9]{7}\\.csv$"))) << second;
  EXPECT_EQ(read_text(store.path_of(second)), "y");
}

TEST(UploadStoreTest, ANameBeyondTheFileSystemsByteLimitIsShortenedToo) {
  TempDir dir;
  UploadStore store(dir / "media");
  // 96 three-byte letters: 100 characters, but 292 bytes, more than a file
  // name may hold.
  std::string name;
  for (int i = 0; i < 96; ++i) name += "あ";
  name += ".csv";
  const std::string stored = store.save(name, "x");
  EXPECT_LE(stored.size(), 255u);
  EXPECT_TRUE(std::regex_search(stored, std::regex("^(あ)+_[A-Za-z0-9]{7}\\.csv$"))) << stored;
  EXPECT_EQ(read_text(store.path_of(stored)), "x");
}

TEST(UploadMediaFile, AcceptsOnlyExistingFilesInsideTheMediaFolder) {
  TempDir dir;
  const fs::path media = dir / "media";
  fs::create_directories(media / "sub");
  write_text(media / "up.sqlite3", "x");
  write_text(media / "sub" / "in.txt", "x");
  write_text(dir / "outside.sqlite3", "x");
  fs::create_symlink(dir / "outside.sqlite3", media / "link_out.sqlite3");
  fs::create_symlink(media / "up.sqlite3", media / "link_in.sqlite3");

  EXPECT_EQ(media_file(media, (media / "up.sqlite3").string()),
            fs::canonical(media / "up.sqlite3"));
  EXPECT_EQ(media_file(media, "up.sqlite3"), fs::canonical(media / "up.sqlite3"));
  EXPECT_EQ(media_file(media, (media / "sub" / ".." / "up.sqlite3").string()),
            fs::canonical(media / "up.sqlite3"));
  EXPECT_EQ(media_file(media, (media / "link_in.sqlite3").string()),
            fs::canonical(media / "up.sqlite3"));
  for (const fs::path& refused :
       {dir / "outside.sqlite3", media / ".." / "outside.sqlite3", media / "link_out.sqlite3",
        media / "missing.sqlite3", media / "sub", media, fs::path("/etc/passwd"),
        fs::path("../outside.sqlite3")}) {
    EXPECT_EQ(media_file(media, refused.string()), std::nullopt) << refused;
  }
  EXPECT_EQ(media_file(media, ""), std::nullopt);
  EXPECT_FALSE(fs::exists(media / "missing.sqlite3"));
}

// ---- the endpoint ---------------------------------------------------------

// One row as the file producer writes it.
std::string window_row(const std::string& start, const std::string& app = "editor",
                       const std::string& title = "work", const std::string& duration = "60") {
  return start + "," + duration + ",1.5,2,3,4,\"" + app + "\",\"" + title + "\"\n";
}

class FileUploadTest : public ApiTest {
 protected:
  FileUploadTest() { resources_ = copy_resources(); }
  void SetUp() override {
    ApiTest::SetUp();
    log::setup_server_logging(paths().logs_dir());
  }
  void TearDown() override {
    ApiTest::TearDown();
    log::shutdown_files();
  }

  static MultipartForm form(const std::string& file_name, const std::string& csv,
                            const std::string& status = "uploading") {
    return activity_file_form(file_name, csv, status);
  }
  Reply upload(const MultipartForm& f, const std::string& query = "") {
    return send("POST", "/api/Activity/file_upload/" + query, f.body(), f.content_type());
  }
  Reply upload(const std::string& name, const std::string& csv, const std::string& query = "") {
    return upload(form(name, csv), query);
  }
  std::string stored_status() const {
    return query_text("SELECT status FROM activities_fileupdatehistory ORDER BY id DESC")
        .value_or("");
  }
  std::string stored_name() const {
    return query_text("SELECT contents FROM activities_fileupdatehistory ORDER BY id DESC")
        .value_or("");
  }
  fs::path media() const { return paths().media_dir(); }
  std::string server_log() {
    stop_server();
    return read_text(paths().logs_dir() / "server.log");
  }
};

const std::string kThreeRows = window_row("2024-05-01 09:00:00.000000+0900") +
                               window_row("2024-05-01 00:01:00.5+00:00", "mail", "inbox") +
                               window_row("2024-05-01 00:02:00.123Z", "blank", "blank", "180");

TEST_F(FileUploadTest, ImportsEachRowAndAnswersTheRecordAsSent) {
  auto r = upload("day.csv", kThreeRows);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body,
            R"({"fileName":"day.csv","uploadTime":"2024-05-02T10:00:00+09:00",)"
            R"("contents":")" +
                url("/media/day.csv") +
                R"(","startTime":"2024-05-01T09:00:00+09:00",)"
                R"("endTime":"2024-05-01T18:00:00+09:00","dataCount":3,"status":"uploading"})");
  EXPECT_EQ(stored_status(), "imported (skip 0 rows)");
  EXPECT_EQ(stored_name(), "day.csv");
  EXPECT_FALSE(fs::exists(media() / "day.csv"));  // the stored copy lives only during the import

  auto c = open_db();
  auto st = c.prepare(
      "SELECT start_time, duration, distance_x, distance_y, strokes, scrolls, app, title "
      "FROM activities_activity ORDER BY id");
  std::vector<std::string> rows;
  while (st.step()) {
    std::string row;
    for (int i = 0; i < 8; ++i) row += (i ? "|" : "") + st.get_text(i);
    rows.push_back(row);
  }
  EXPECT_THAT(rows, ElementsAre("2024-05-01 00:00:00|60|1.5|2.0|3|4|editor|work",
                                "2024-05-01 00:01:00.500000|60|1.5|2.0|3|4|mail|inbox",
                                "2024-05-01 00:02:00.123000|180|1.5|2.0|3|4|blank|blank"));

  auto list = get("/api/Activity/file_upload/");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body, R"([{"fileName":"day.csv","uploadTime":"2024-05-02 10:00:00","contents":")" +
                           url("/media/day.csv") +
                           R"(","startTime":"2024-05-01 09:00:00","endTime":"2024-05-01 18:00:00",)"
                           R"j("dataCount":3,"status":"imported (skip 0 rows)"}])j");
}

TEST_F(FileUploadTest, AFileThatOpensWithAByteOrderMarkImportsAlike) {
  // As a spreadsheet program saves UTF-8.
  auto r = upload("bom.csv", std::string("\xEF\xBB\xBF") + kThreeRows);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(stored_status(), "imported (skip 0 rows)");
  EXPECT_EQ(count_rows("activities_activity"), 3);
}

TEST_F(FileUploadTest, ASecondImportOfTheSameFileSkipsCountsAndLogsEveryRow) {
  ASSERT_EQ(upload("day.csv", kThreeRows).status, 201);
  auto again = upload("day.csv", kThreeRows);
  ASSERT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(again.json()["status"], "uploading");
  EXPECT_EQ(stored_status(), "imported (skip 3 rows)");
  EXPECT_EQ(count_rows("activities_activity"), 3);
  EXPECT_EQ(count_rows("activities_fileupdatehistory"), 2);
  // A row repeated inside one file is skipped the same way.
  ASSERT_EQ(upload("twice.csv", window_row("2024-06-01 09:00:00.0+0900") +
                                    window_row("2024-06-01 09:00:00.0+0900"))
                .status,
            201);
  EXPECT_EQ(stored_status(), "imported (skip 1 rows)");

  const std::string log = server_log();
  const std::regex skipped(" - ERROR -  Data import error :");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(log.begin(), log.end(), skipped), std::sregex_iterator()),
      4);
  EXPECT_THAT(log, HasSubstr("INFO - delete file "));
  EXPECT_THAT(log, HasSubstr("INFO - removing "));
}

TEST_F(FileUploadTest, CutsTextsByCharactersAndIgnoresExtraFields) {
  std::string long_title, long_app;
  for (int i = 0; i < 300; ++i) long_title += "題";
  for (int i = 0; i < 130; ++i) long_app += "a";
  const std::string csv = "2024-05-01 09:00:00.0+0900,60,0,0,0,0,\"" + long_app + "\",\"" +
                          long_title + "\",extra,fields\n" +
                          "2024-05-01 09:05:00.0+0900,60,0,0,0,0,,\n";
  ASSERT_EQ(upload("long.csv", csv).status, 201);
  auto c = open_db();
  auto st = c.prepare("SELECT app, title FROM activities_activity ORDER BY id");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_text(0), long_app.substr(0, 128));
  EXPECT_EQ(text::count_chars(st.get_text(1)), 256u);
  ASSERT_TRUE(st.step());  // empty texts are imported as they stand
  EXPECT_EQ(st.get_text(0), "");
  EXPECT_EQ(st.get_text(1), "");
}

TEST_F(FileUploadTest, ImportsAudioRowsWhenTheTableIsAudio) {
  const std::string csv =
      "2024-05-01 09:00:00.0+0900,2024-05-01 09:10:00.0+0900,600,Teams,定例会議\n"
      "2024-05-01 10:00:00.0+0900,2024-05-01 10:05:00.0+0900,300,Zoom,\"1:1, weekly\",extra\n";
  ASSERT_EQ(upload("audio.csv", csv, "?table=audio").status, 201);
  EXPECT_EQ(stored_status(), "imported (skip 0 rows)");
  EXPECT_EQ(count_rows("activities_activity"), 0);
  {
    auto c = open_db();
    auto st = c.prepare(
        "SELECT start_time, end_time, duration, start_app, start_title, longest_app, "
        "longest_title, "
        "another_app, another_title, selected, show_policy FROM activities_audioactivity ORDER BY "
        "id");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), "2024-05-01 00:00:00");
    EXPECT_EQ(st.get_text(1), "2024-05-01 00:10:00");
    EXPECT_EQ(st.get_int(2), 600);
    EXPECT_EQ(st.get_text(4), "定例会議");
    for (int i = 5; i <= 8; ++i) EXPECT_TRUE(st.is_null(i)) << i;
    EXPECT_EQ(st.get_int(9), 0);
    EXPECT_EQ(st.get_int(10), 0);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(4), "1:1, weekly");
  }
  // Importing again skips both: the start (or end) is already stored.
  ASSERT_EQ(upload("audio.csv", csv, "?table=audio").status, 201);
  EXPECT_EQ(stored_status(), "imported (skip 2 rows)");
  // "Audio" is not "audio": the rows are read as window rows and fail.
  EXPECT_EQ(upload("audio.csv", csv, "?table=Audio").status, 500);
}

TEST_F(FileUploadTest, AnUnreadableRowFailsKeepingTheRowsBeforeItWithAFinalStatusAndNoCopy) {
  struct Case {
    const char* what;
    std::string bad_row;
  } cases[] = {
      {"too few fields", "2024-05-01 09:03:00.0+0900,60,0,0,0,0,app\n"},
      {"empty line", "\n"},
      {"time without fraction", window_row("2024-05-01 09:03:00+0900")},
      {"time without offset", window_row("2024-05-01 09:03:00.0")},
      {"duration not an integer", window_row("2024-05-01 09:03:00.0+0900", "a", "t", "1.5")},
      {"distance not a number", "2024-05-01 09:03:00.0+0900,60,x,0,0,0,a,t\n"},
      {"header line", "start_time,duration,distance_x,distance_y,strokes,scrolls,app,title\n"},
      // The stored form holds the years 1 to 9999 of UTC only.
      {"a time after the year 9999", window_row("9999-12-31 23:59:58.0-1400")},
      {"a time before the year 1", window_row("0001-01-01 00:00:00.0+0100")},
      {"a NUL character", window_row("2024-05-01 09:03:00.0+0900", "a", std::string("t\0t", 3))},
      {"a huge field",
       window_row("2024-05-01 09:03:00.0+0900", "a", "t", std::string(100000, '9') + "x")},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string day =
        "2024-0" + std::to_string(n % 9 + 1) + "-1" + std::to_string(n / 9) + " ";
    ++n;
    const std::string csv = window_row(day + "09:00:00.0+0900") +
                            window_row(day + "09:01:00.0+0900") + c.bad_row +
                            window_row(day + "09:05:00.0+0900");
    const auto before = count_rows("activities_activity");
    auto r = upload("bad.csv", csv, "");
    EXPECT_EQ(r.status, 500);
    EXPECT_FALSE(r.is_json());
    EXPECT_LT(r.body.size(), 20000u);
    EXPECT_EQ(count_rows("activities_activity"), before + 2);
    EXPECT_THAT(stored_status(), ::testing::StartsWith("import failed: line 3"));
    EXPECT_LE(stored_status().size(), 128u * 4);
    EXPECT_FALSE(fs::exists(media() / stored_name()));
  }
}

TEST_F(FileUploadTest, AnAudioFileReadAsWindowRowsFailsOnItsFirstRow) {
  auto r =
      upload("audio.csv", "2024-05-01 09:00:00.0+0900,2024-05-01 09:10:00.0+0900,600,Teams,会議\n");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(count_rows("activities_activity"), 0);
  EXPECT_EQ(count_rows("activities_audioactivity"), 0);
}

TEST_F(FileUploadTest, AJapaneseFileNameIsStoredUnderItsSafeNameAndServedFromMedia) {
  // A failing import removes its copy as a finished one does.
  auto r = upload("作業 ログ.csv", window_row("2024-05-01 09:00:00.0+0900") + "\n");
  ASSERT_EQ(r.status, 500);
  EXPECT_EQ(stored_name(), "作業_ログ.csv");
  auto list = get("/api/Activity/file_upload/");
  const std::string contents = list.json()[0]["contents"];
  EXPECT_EQ(contents, url("/media/%E4%BD%9C%E6%A5%AD_%E3%83%AD%E3%82%B0.csv"));
  EXPECT_EQ(get(contents.substr(url("").size())).status, 404);

  // A file of that name in the media folder is served under it.
  write_text(media() / "作業_ログ.csv", window_row("2024-05-01 09:00:00.0+0900") + "\n");
  auto file = get(contents.substr(url("").size()));
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, window_row("2024-05-01 09:00:00.0+0900") + "\n");

  // While that copy exists, the same name is stored under another name.
  ASSERT_EQ(upload("作業 ログ.csv", window_row("2024-05-02 09:00:00.0+0900")).status, 201);
  EXPECT_TRUE(std::regex_match(stored_name(), std::regex("作業_ログ_[A-Za-z0-9]{7}\\.csv")))
      << stored_name();
}

TEST_F(FileUploadTest, AnInvalidFormAnswersMemberErrorsAndStoresNothing) {
  auto count_media = [&] {
    return std::distance(fs::directory_iterator(media()), fs::directory_iterator());
  };
  const auto files_before = count_media();

  auto r = send("POST", "/api/Activity/file_upload/", MultipartForm().field("x", "y").body(),
                MultipartForm().content_type());
  ASSERT_EQ(r.status, 400);
  std::vector<std::string> keys;
  const Json errors = r.json();
  for (const auto& [k, v] : errors.items()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("fileName", "uploadTime", "contents", "startTime", "endTime",
                                "dataCount", "status"));

  MultipartForm bad;
  bad.field("fileName", "   ")
      .field("uploadTime", "yesterday")
      .field("contents", "not a file")
      .field("startTime", "2024-05-01")
      .field("endTime", "2024-05-01 18:00")
      .field("dataCount", "3.5")
      .field("status", std::string(129, 's'));
  r = upload(bad);
  ASSERT_EQ(r.status, 400);
  EXPECT_EQ(r.json().size(), 5u) << r.body;  // every member but the two good dates
  for (const char* member : {"fileName", "uploadTime", "contents", "dataCount", "status"}) {
    EXPECT_TRUE(r.json().contains(member)) << member;
  }

  EXPECT_EQ(upload("empty.csv", "").status, 400);
  auto long_name = upload(std::string(97, 'n') + ".csv", kThreeRows);
  EXPECT_EQ(long_name.status, 400);
  EXPECT_TRUE(long_name.json().contains("contents"));
  EXPECT_EQ(upload(std::string(96, 'n') + ".csv", kThreeRows).status, 201);

  EXPECT_EQ(count_rows("activities_fileupdatehistory"), 1);
  EXPECT_EQ(count_media(), files_before);
}

}  // namespace
}  // namespace vk::testing
