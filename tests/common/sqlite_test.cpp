#include "common/sqlite.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vk::db {
namespace {

std::int64_t synchronous_of(Connection& c) {
  auto st = c.prepare("PRAGMA synchronous");
  EXPECT_TRUE(st.step());
  return st.get_int(0);
}

// A commit is on the disk when it is answered, in the write-ahead log too:
// 2 is FULL (NORMAL, 1, would lose the last commits to a power cut).
TEST(SqliteConnectionTest, EveryWritingConnectionSyncsEachCommit) {
  vk::testing::TempDir dir;
  {
    auto c = Connection::open(dir / "a.sqlite3", {.create = true});
    c.exec("PRAGMA journal_mode = WAL; CREATE TABLE t (x)");
    EXPECT_EQ(synchronous_of(c), 2);
  }
  auto again = Connection::open(dir / "a.sqlite3");
  EXPECT_EQ(synchronous_of(again), 2);
}

}  // namespace
}  // namespace vk::db
