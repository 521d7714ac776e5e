// Reading an uploaded database file is bounded: only plain tables are read,
// values are limited in size and a query that stops producing rows is cut
// off. A hostile file answers an error at once instead of holding the server.
#include "system/uploaded_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/sqlite.h"
#include "testing/temp_dir.h"

namespace vk::system {
namespace {

using ::testing::HasSubstr;
using vk::testing::TempDir;

class UploadedDatabaseTest : public ::testing::Test {
 protected:
  std::filesystem::path make(const std::string& sql) {
    auto path = dir_.path() / ("f" + std::to_string(++n_) + ".sqlite3");
    db::Connection::open(path, {.create = true}).exec(sql);
    return path;
  }
  // The message of the failure of reading every row of `table`; empty when
  // the read succeeds. Fails the test when it takes seconds.
  std::string read_failure(const std::filesystem::path& path, const std::string& table,
                           ReadBounds bounds = {}) {
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    try {
      auto db = UploadedDatabase::open(path, bounds);
      db.read_rows(table, [](const std::vector<db::Value>&) { return true; });
      db.count_rows(table);
    } catch (const db::SqliteError& e) {
      failure = e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << table;
    return failure;
  }

 private:
  TempDir dir_;
  int n_ = 0;
};

TEST_F(UploadedDatabaseTest, OnlyPlainTablesAreRead) {
  struct Case {
    const char* what;
    const char* sql;
  } cases[] = {
      {"a recursive view that never ends",
       "CREATE VIEW t AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
       "SELECT x AS id FROM r;"},
      {"a view building huge values",
       "CREATE VIEW t AS SELECT zeroblob(1000000000) AS a, randomblob(100000000) AS b;"},
      {"a table with a generated column",
       "CREATE TABLE t (id integer, g blob GENERATED ALWAYS AS (zeroblob(1000000000)) VIRTUAL); "
       "INSERT INTO t (id) VALUES (1);"},
      {"a stored generated column",
       "CREATE TABLE t (id integer, g text GENERATED ALWAYS AS (id || 'x') STORED); "
       "INSERT INTO t (id) VALUES (1);"},
      {"no such name", "CREATE TABLE other (id integer);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(read_failure(make(c.sql), "t"), HasSubstr("no such plain table: t"));
  }
}

TEST_F(UploadedDatabaseTest, PlainTableIsReadWithItsTriggersIgnored) {
  auto path = make(
      "CREATE TABLE t (id integer, title text); INSERT INTO t VALUES (1, 'a'), (2, 'b');"
      "CREATE TRIGGER grow AFTER INSERT ON t BEGIN INSERT INTO t VALUES (0, 'x'); END;");
  auto db = UploadedDatabase::open(path);
  int rows = 0;
  db.read_rows("t", [&](const std::vector<db::Value>& row) {
    EXPECT_EQ(row.size(), 2u);
    return ++rows > 0;
  });
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(db.count_rows("t"), 2);
}

TEST_F(UploadedDatabaseTest, AValueBeyondTheSizeLimitEndsTheRead) {
  auto path =
      make("CREATE TABLE t (id integer, b blob); INSERT INTO t VALUES (1, zeroblob(5000));");
  EXPECT_EQ(read_failure(path, "t", {.max_value_bytes = 10000}), "");
  EXPECT_THAT(read_failure(path, "t", {.max_value_bytes = 4000}), HasSubstr("too big"));
}

TEST_F(UploadedDatabaseTest, AReadThatOverrunsItsBudgetIsInterrupted) {
  auto path = make(
      "CREATE TABLE t (id integer);"
      "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 200000) "
      "INSERT INTO t SELECT x FROM r;");
  EXPECT_THAT(read_failure(path, "t", {.row_budget = std::chrono::milliseconds(0)}),
              HasSubstr("interrupt"));
  // The budget runs from row to row: a whole read may take far longer.
  auto db = UploadedDatabase::open(path, {.row_budget = std::chrono::milliseconds(2000)});
  int rows = 0;
  db.read_rows("t", [&](const std::vector<db::Value>&) { return ++rows > 0; });
  EXPECT_EQ(rows, 200000);
}

}  // namespace
}  // namespace vk::system
