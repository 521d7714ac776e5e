#include "bootstrap/db_installer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bootstrap/migrator.h"
#include "common/sqlite.h"
#include "testing/temp_dir.h"

namespace vk::bootstrap {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DbInstallerTest : public ::testing::Test {
 protected:
  DbInstallerTest() : paths_{dir_ / "data", testing::resource_dir()} {}

  // An old database without the meta table (version 0), built from `sql`.
  void make_old_db(const std::string& sql) {
    fs::create_directories(paths_.data_dir);
    auto c = db::Connection::open(paths_.db(), {.create = true});
    c.exec(sql);
  }
  db::Connection open_db() { return db::Connection::open(paths_.db()); }
  std::int64_t count(const std::string& table) {
    auto c = open_db();
    auto st = c.prepare("SELECT count(*) FROM " + db::quote_ident(table));
    st.step();
    return st.get_int(0);
  }
  int version() {
    auto c = open_db();
    return read_schema_version(c);
  }
  std::vector<fs::path> backups() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(paths_.data_dir)) {
      if (e.path().filename().string().rfind("db.bak_", 0) == 0) out.push_back(e.path());
    }
    return out;
  }
  std::string migrate_capturing_stdout() {
    ::testing::internal::CaptureStdout();
    try {
      migrate_db(paths_, 3);
    } catch (...) {
      ::testing::internal::GetCapturedStdout();  // one capture at a time
      throw;
    }
    return ::testing::internal::GetCapturedStdout();
  }

  testing::TempDir dir_;
  AppPaths paths_;
};

const char* kOldActivities =
    "CREATE TABLE activities_activity (id integer PRIMARY KEY AUTOINCREMENT, start_time datetime,"
    " duration integer, distance_x real, distance_y real, strokes integer, scrolls integer,"
    " app varchar(128), title varchar(256));"
    "INSERT INTO activities_activity VALUES (7, '2024-05-01 00:00:00', 60, 1.5, 2.5, 3, 4, 'a', "
    "'t');";

TEST_F(DbInstallerTest, FirstStartCopiesTheTemplateAndASecondStartDoesNothing) {
  bootstart(paths_, 3);
  EXPECT_EQ(version(), 3);
  EXPECT_EQ(count("activities_systemsettings"), 1);
  EXPECT_TRUE(fs::exists(paths_.audio_settings()));
  auto out = migrate_capturing_stdout();
  EXPECT_EQ(out, "old:3 new:3\n");
  EXPECT_TRUE(backups().empty());
}

TEST_F(DbInstallerTest, VersionZeroIsBackedUpAndCarriedOver) {
  make_old_db(std::string(kOldActivities) +
              "CREATE TABLE activities_perspective (id integer PRIMARY KEY, name, color,"
              " use_def_color, categorize_model);"
              "INSERT INTO activities_perspective VALUES (4, 'p', '#fff', 0, NULL);"
              "CREATE TABLE activities_category (id integer PRIMARY KEY, name, color,"
              " perspective_id);"
              "INSERT INTO activities_category VALUES (9, 'c', '#000', 4);");
  auto out = migrate_capturing_stdout();
  EXPECT_THAT(out, HasSubstr("old:0 new:3\n"));
  EXPECT_THAT(out, HasSubstr("activities_audioactivity is not supported by old version. Skip it."));
  EXPECT_EQ(version(), 3);
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_THAT(backups()[0].filename().string(),
              ::testing::MatchesRegex("db\\.bak_[0-9]{8}_[0-9]{6}"));

  auto c = open_db();
  auto st = c.prepare("SELECT id, start_time, distance_y, title FROM activities_activity");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_int(0), 7);
  EXPECT_EQ(st.get_text(1), "2024-05-01 00:00:00");
  EXPECT_EQ(st.get_double(2), 2.5);
  EXPECT_EQ(st.get_text(3), "t");
  auto p = c.prepare("SELECT id, \"index\" FROM activities_perspective");
  ASSERT_TRUE(p.step());
  EXPECT_EQ(p.get_int(0), 4);
  EXPECT_TRUE(p.is_null(1));
  auto cat = c.prepare("SELECT perspective_id, \"index\" FROM activities_category");
  ASSERT_TRUE(cat.step());
  EXPECT_EQ(cat.get_int(0), 4);
  EXPECT_TRUE(cat.is_null(1));
  // The template's settings row is gone: the old file had no settings table.
  EXPECT_EQ(count("activities_systemsettings"), 0);
  // Autoincrement continues after the carried-over ids.
  c.exec(
      "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,"
      " scrolls, app, title) VALUES ('2024-06-01 00:00:00', 1, 0, 0, 0, 0, 'a', 'b')");
  EXPECT_EQ(c.last_insert_rowid(), 8);
}

TEST_F(DbInstallerTest, APredictorTableOfAnUnknownWidthStaysEmpty) {
  make_old_db(std::string(kOldActivities) +
              "CREATE TABLE activities_activitypredictor (id integer PRIMARY KEY, p_id, name,"
              " created_dtime, num_of_labels, num_of_learning_data, score, \"using\");"
              "INSERT INTO activities_activitypredictor VALUES (1, 1, 'n', '2024-05-01 00:00:00',"
              " 2, 10, 's', 1);");
  migrate_capturing_stdout();
  EXPECT_EQ(count("activities_activitypredictor"), 0);
  EXPECT_EQ(count("activities_activity"), 1);
}

TEST_F(DbInstallerTest, ANewerVersionIsRefusedAndLeftUntouched) {
  make_old_db(
      "CREATE TABLE system_vkmeta (id integer PRIMARY KEY, key, value);"
      "INSERT INTO system_vkmeta VALUES (1, 'schema_version', '4');");
  auto before = testing::read_text(paths_.db());
  try {
    migrate_db(paths_, 3);
    FAIL();
  } catch (const BootstrapError& e) {
    EXPECT_STREQ(e.what(), "DB version is newer than application");
  }
  EXPECT_EQ(testing::read_text(paths_.db()), before);
  EXPECT_TRUE(backups().empty());
}

TEST_F(DbInstallerTest, ADamagedFileStopsTheStartAndIsLeftUntouched) {
  fs::create_directories(paths_.data_dir);
  const std::string junk = "this is not a database, but the user's file all the same\n";
  testing::write_text(paths_.db(), junk);
  try {
    migrate_db(paths_, 3);
    FAIL();
  } catch (const BootstrapError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot be read"));
    EXPECT_THAT(e.what(), HasSubstr("left untouched"));
  }
  EXPECT_EQ(testing::read_text(paths_.db()), junk);
  EXPECT_TRUE(backups().empty());
}

// Adds `rows` activity rows to the installed database in one transaction.
void add_activities(db::Connection& c, int first, int rows) {
  db::Transaction tx(c);
  auto st = c.prepare(
      "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,"
      " scrolls, app, title) VALUES (?, 1, 0, 0, 0, 0, 'editor', ?)");
  for (int i = first; i < first + rows; ++i) {
    st.bind_all("2024-05-01 00:00:00." + std::to_string(100000 + i), std::string(200, 'x'));
    st.run();
    st.reset();
  }
  tx.commit();
}

std::string integrity(const fs::path& path) {
  auto c = db::Connection::open(path, {.read_only = true});
  auto st = c.prepare("PRAGMA integrity_check");
  st.step();
  return st.get_text(0);
}

// A child process starts a large write in rollback-journal mode and is killed
// with SIGKILL in the middle of it, after SQLite has already written pages of
// the unfinished transaction into the file: what a kill during a bulk post or
// an import leaves behind.
void kill_during_a_write(const fs::path& db_path) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    try {
      auto c = db::Connection::open(db_path);
      c.exec("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 8; BEGIN IMMEDIATE");
      auto st = c.prepare(
          "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y,"
          " strokes, scrolls, app, title) VALUES (?, 1, 0, 0, 0, 0, 'import', ?)");
      for (int i = 0; i < 5000; ++i) {
        st.bind_all("2024-06-01 00:00:00." + std::to_string(100000 + i), std::string(200, 'y'));
        st.run();
        st.reset();
      }
      (void)!::write(ready[1], "k", 1);
      for (;;) ::pause();
    } catch (...) {
      ::_exit(3);
    }
  }
  ::close(ready[1]);
  pollfd p{ready[0], POLLIN, 0};
  const bool mid_write = ::poll(&p, 1, 30000) == 1 && (p.revents & POLLIN);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ASSERT_TRUE(mid_write) << "the writer never got going";
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST_F(DbInstallerTest, AWriteCutShortByAKillIsRolledBackAndTheStartGoesOn) {
  bootstart(paths_, 3);
  {
    auto c = open_db();
    add_activities(c, 0, 50);
  }
  kill_during_a_write(paths_.db());
  fs::path journal = paths_.db();
  journal += "-journal";
  ASSERT_TRUE(fs::exists(journal) && fs::file_size(journal) > 0) << "no hot journal was left";
  {
    // Without the rollback a reader sees a half-written file; a read-only one
    // cannot roll back and refuses.
    auto c = db::Connection::open(paths_.db(), {.read_only = true});
    EXPECT_THROW(c.prepare("SELECT count(*) FROM activities_activity").step(), db::SqliteError);
  }

  EXPECT_EQ(migrate_capturing_stdout(), "old:3 new:3\n");
  EXPECT_FALSE(fs::exists(journal) && fs::file_size(journal) > 0);
  EXPECT_EQ(count("activities_activity"), 50);  // all of the committed rows, none of the cut write
  EXPECT_EQ(integrity(paths_.db()), "ok");
  EXPECT_TRUE(backups().empty());
}

TEST_F(DbInstallerTest, AFileCutToHalfIsRefusedAndLeftUntouched) {
  bootstart(paths_, 3);
  {
    auto c = open_db();
    add_activities(c, 0, 4000);  // the rows fill the second half of the file
  }
  ASSERT_EQ(integrity(paths_.db()), "ok");
  fs::resize_file(paths_.db(), fs::file_size(paths_.db()) / 2);
  {
    // A file last written by a tool that does not keep SQLite's size field
    // valid: SQLite then takes the size of the file as the database's size
    // instead of refusing the short file at once.
    std::fstream f(paths_.db(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(92);  // "version-valid-for", no longer equal to the change counter
    f.write("\0\0\0\0", 4);
  }
  const auto before = testing::read_text(paths_.db());
  {
    // The schema and the version still read: only a walk of the pages tells.
    auto c = db::Connection::open(paths_.db(), {.read_only = true});
    ASSERT_EQ(read_schema_version(c), 3);
  }
  try {
    migrate_db(paths_, 3);
    FAIL() << "a file cut to half passed the check";
  } catch (const BootstrapError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot be read"));
    EXPECT_THAT(e.what(), HasSubstr("left untouched"));
  }
  EXPECT_EQ(testing::read_text(paths_.db()), before);
  EXPECT_TRUE(backups().empty());
}

TEST_F(DbInstallerTest, AnIntactFileWithRowsPassesTheCheckUnchanged) {
  bootstart(paths_, 3);
  {
    auto c = open_db();
    add_activities(c, 0, 400);
  }
  const auto before = testing::read_text(paths_.db());
  EXPECT_EQ(migrate_capturing_stdout(), "old:3 new:3\n");
  EXPECT_EQ(testing::read_text(paths_.db()), before);
}

TEST_F(DbInstallerTest, AnUnknownVersionPairNamesBothVersions) {
  make_old_db(
      "CREATE TABLE system_vkmeta (id integer PRIMARY KEY, key, value);"
      "INSERT INTO system_vkmeta VALUES (1, 'schema_version', '2');");
  try {
    migrate_db(paths_, 3);
    FAIL();
  } catch (const BootstrapError& e) {
    EXPECT_STREQ(e.what(), "No migrator for 2->3");
  }
  EXPECT_EQ(backups().size(), 1u);
  EXPECT_EQ(version(), 3);
}

// An old file with `rows` window records of long titles.
void make_large_old_db(const fs::path& path, int rows) {
  auto c = db::Connection::open(path, {.create = true});
  c.exec(kOldActivities);
  db::Transaction tx(c);
  auto st = c.prepare(
      "INSERT INTO activities_activity (start_time, duration, distance_x, distance_y, strokes,"
      " scrolls, app, title) VALUES (?, 1, 0, 0, 0, 0, 'editor', ?)");
  for (int i = 0; i < rows; ++i) {
    st.bind_all("2023-01-01 00:00:00." + std::to_string(100000 + i), std::string(200, 'x'));
    st.run();
    st.reset();
  }
  tx.commit();
}

TEST_F(DbInstallerTest, AMigrationKilledHalfWayLeavesTheOldFileAndTheNextStartCarriesItOver) {
  fs::create_directories(paths_.data_dir);
  constexpr int kRows = 60000;
  make_large_old_db(paths_.db(), kRows);
  const std::string before = testing::read_text(paths_.db());
  fs::path building = paths_.db();
  building += ".migrating";

  // A child process carries the file over and is killed while the new file
  // is being written.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::testing::internal::CaptureStdout();
    try {
      migrate_db(paths_, 3);
    } catch (...) {
    }
    ::_exit(0);
  }
  const auto template_size = fs::file_size(paths_.template_db());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  while (!(fs::file_size(building, ec) > template_size && !ec) &&
         std::chrono::steady_clock::now() < deadline && ::waitpid(child, nullptr, WNOHANG) == 0) {
    ::usleep(200);
  }
  const bool mid_migration = fs::file_size(building, ec) > template_size && !ec;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(mid_migration) << "no kill landed while the new file was written";

  // The old file as it was, not yet backed up.
  EXPECT_EQ(testing::read_text(paths_.db()), before);
  EXPECT_EQ(version(), 0);
  EXPECT_TRUE(backups().empty());

  auto out = migrate_capturing_stdout();
  EXPECT_THAT(out, HasSubstr("old:0 new:3\n"));
  EXPECT_EQ(version(), 3);
  EXPECT_EQ(count("activities_activity"), kRows + 1);  // and the row of kOldActivities
  EXPECT_EQ(integrity(paths_.db()), "ok");
  EXPECT_FALSE(fs::exists(building));
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(testing::read_text(backups()[0]), before);
}

TEST_F(DbInstallerTest, AnUnfinishedNewFileAndItsJournalAreRemovedBeforeTheMigration) {
  make_old_db(kOldActivities);
  fs::path building = paths_.db();
  building += ".migrating";
  fs::path journal = building;
  journal += "-journal";
  testing::write_text(building, "half a database");
  testing::write_text(journal, "its journal");
  migrate_capturing_stdout();
  EXPECT_FALSE(fs::exists(building));
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(version(), 3);
  EXPECT_EQ(count("activities_activity"), 1);
  EXPECT_EQ(backups().size(), 1u);
}

TEST_F(DbInstallerTest, MissingTemplatesAreReported) {
  AppPaths no_resources{paths_.data_dir, dir_ / "nothing"};
  try {
    migrate_db(no_resources, 3);
    FAIL();
  } catch (const BootstrapError& e) {
    EXPECT_STREQ(e.what(), "Bundled DB template not found");
  }
  try {
    migrate_audio_conf(no_resources);
    FAIL();
  } catch (const BootstrapError& e) {
    EXPECT_STREQ(e.what(), "audio_settings template not found");
  }
}

TEST_F(DbInstallerTest, AnImportCutShortLeavesNoCopyAndAFinalStatus) {
  bootstart(paths_, 3);
  const fs::path media = dir_ / "media";
  fs::create_directories(media);
  AppPaths paths = paths_;
  paths.upload_dir = media;
  for (const char* name : {"cut.csv", "shared.sqlite3", "keep.txt"}) {
    std::ofstream(media / name) << "x";
  }
  open_db().exec(
      "INSERT INTO activities_fileupdatehistory (id, fileName, uploadTime, contents, startTime, "
      "endTime, dataCount, status) VALUES "
      "(1, 'cut.csv', '2024-05-01 00:00:00', 'cut.csv', '2024-05-01 00:00:00', "
      "'2024-05-01 00:00:00', 3, 'uploading'),"
      "(2, 'done.csv', '2024-05-01 00:00:00', 'done.csv', '2024-05-01 00:00:00', "
      "'2024-05-01 00:00:00', 3, 'imported (skip 0 rows)'),"
      "(3, 'shared.sqlite3', '2024-05-01 00:00:00', 'shared.sqlite3', '2024-05-01 00:00:00', "
      "'2024-05-01 00:00:00', 3, 'imported (skip 0 rows)'),"
      "(4, 'up', '2024-05-01 00:00:00', '../keep.txt', '2024-05-01 00:00:00', "
      "'2024-05-01 00:00:00', 3, 'uploading');"
      "INSERT INTO system_dbupdatehistory (fileName, uploadTime, contents, status) VALUES "
      "('shared.sqlite3', '2024-05-01 00:00:00', 'shared.sqlite3', 'uploaded');");
  bootstart(paths, 3);
  EXPECT_FALSE(fs::exists(media / "cut.csv"));
  EXPECT_TRUE(fs::exists(media / "shared.sqlite3"));  // an uploaded database's file
  EXPECT_TRUE(fs::exists(media / "keep.txt"));
  auto c = open_db();
  auto st = c.prepare("SELECT status FROM activities_fileupdatehistory ORDER BY id");
  std::vector<std::string> statuses;
  while (st.step()) statuses.push_back(st.get_text(0));
  EXPECT_EQ(statuses, (std::vector<std::string>{"import interrupted", "imported (skip 0 rows)",
                                                "imported (skip 0 rows)", "uploading"}));
}

TEST_F(DbInstallerTest, AnExistingAudioSettingsFileIsKept) {
  testing::write_text(paths_.audio_settings(), "{\"mine\": 1}");
  migrate_audio_conf(paths_);
  EXPECT_EQ(testing::read_text(paths_.audio_settings()), "{\"mine\": 1}");
}

TEST_F(DbInstallerTest, SchemaVersionReadsZeroWithoutAUsableRow) {
  for (const char* sql :
       {"SELECT 1", "CREATE TABLE system_vkmeta (id integer PRIMARY KEY, key, value)",
        "CREATE TABLE system_vkmeta (id integer PRIMARY KEY, key, value);"
        "INSERT INTO system_vkmeta VALUES (1, 'schema_version', 'three')"}) {
    auto c = db::Connection::open(":memory:", {.create = true});
    c.exec(sql);
    EXPECT_EQ(read_schema_version(c), 0) << sql;
  }
}

TEST_F(DbInstallerTest, BackupNamesAreNeverReused) {
  fs::create_directories(paths_.data_dir);
  auto now = std::chrono::system_clock::now();
  testing::write_text(paths_.db(), "one");
  auto first = backup_old_db(paths_.db(), now);
  testing::write_text(paths_.db(), "two");
  auto second = backup_old_db(paths_.db(), now);
  EXPECT_NE(first, second);
  EXPECT_EQ(testing::read_text(first), "one");
  EXPECT_EQ(testing::read_text(second), "two");
}

TEST(TemplateDatabase, HoldsEveryTableWithItsColumnsInOrder) {
  auto c = db::Connection::open(testing::resource_dir() / "db.sqlite3", {.read_only = true});
  EXPECT_EQ(read_schema_version(c), 3);
  for (const auto& t : Migrator0to3::tables()) EXPECT_EQ(c.columns(t.name), t.columns) << t.name;
  EXPECT_EQ(c.columns("activities_categorizedactivityeval"),
            (std::vector<std::string>{"id", "category_id", "app", "title"}));
  EXPECT_EQ(c.columns("system_vkmeta"), (std::vector<std::string>{"id", "key", "value"}));
}

}  // namespace
}  // namespace vk::bootstrap

namespace vk::bootstrap {
namespace {

std::string journal_mode_of(const fs::path& path) {
  auto c = db::Connection::open(path);
  auto st = c.prepare("PRAGMA journal_mode");
  st.step();
  return st.get_text(0);
}

// Installed, kept and carried over alike: the live database keeps a
// write-ahead log.
TEST_F(DbInstallerTest, TheLiveDatabaseKeepsAWriteAheadLog) {
  struct Case {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"installed from the template", [] {}},
      {"kept at the current version", [&] { bootstart(paths_, 3); }},
      {"carried over from version 0", [&] { make_old_db(kOldActivities); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(paths_.data_dir);
    c.before();
    migrate_capturing_stdout();
    EXPECT_EQ(journal_mode_of(paths_.db()), "wal");
    EXPECT_EQ(version(), 3);
  }
}

// The records of an older file that are still in its write-ahead log (the
// program was killed after they were committed) reach the backup file itself
// and the carried-over database.
TEST_F(DbInstallerTest, AnOldFileInWalModeIsBackedUpWithItsLoggedRecords) {
  make_old_db(std::string(kOldActivities) + "PRAGMA journal_mode = WAL;");
  {
    auto c = db::Connection::open(paths_.db(), {.keep_log_on_close = true});
    c.exec(
        "INSERT INTO activities_activity VALUES (8, '2024-05-01 00:01:00', 60, 0, 0, 0, 0, 'a', "
        "'logged')");
  }
  fs::path log = paths_.db();
  log += "-wal";
  ASSERT_TRUE(fs::exists(log) && fs::file_size(log) > 0) << "the record is not in the log";

  migrate_capturing_stdout();
  EXPECT_EQ(count("activities_activity"), 2);
  ASSERT_EQ(backups().size(), 1u);
  const fs::path backup = backups().front();
  fs::path backup_log = backup;
  backup_log += "-wal";
  EXPECT_FALSE(fs::exists(backup_log));
  EXPECT_EQ(journal_mode_of(backup), "delete");
  auto c = db::Connection::open(backup, {.read_only = true});
  auto st = c.prepare("SELECT count(*) FROM activities_activity");
  st.step();
  EXPECT_EQ(st.get_int(0), 2);
}

}  // namespace
}  // namespace vk::bootstrap
