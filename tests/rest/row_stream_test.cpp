// A JSON array streamed from a query: the same text as written whole, in
// pieces of bounded size, with failures of the query raised before the first
// byte and the connection released whenever the producer ends.
#include "rest/row_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "common/sqlite.h"
#include "testing/temp_dir.h"

namespace vk::rest {
namespace {

constexpr std::size_t kPiece = 1024;

class RowStreamTest : public ::testing::Test {
 protected:
  RowStreamTest() {
    auto db = db::Connection::open(file(), {.create = true});
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, title TEXT, n REAL)");
  }

  std::filesystem::path file() const { return dir_ / "rows.sqlite3"; }

  // Rows 1..count, each title a little longer than the last, some Japanese.
  void add_rows(int count) {
    auto db = db::Connection::open(file());
    db::Transaction tx(db);
    auto st = db.prepare("INSERT INTO t (title, n) VALUES (?, ?)");
    for (int i = 0; i < count; ++i) {
      std::string title = (i % 3 == 0 ? "週報 \"draft\" " : "editor\\") + std::string(i % 40, 'x');
      st.bind_all(title, i * 0.5).run();
      st.reset();
    }
    tx.commit();
  }

  static void write_row(JsonWriter& w, const db::Statement& row) {
    w.begin_object();
    w.key("id").value(row.get_int(0));
    w.key("title").value(row.get_text_view(1));
    w.key("n").value(row.get_double(2));
    w.end_object();
  }

  static db::Statement all_rows(db::Connection& db) {
    return db.prepare("SELECT id, title, n FROM t ORDER BY id");
  }

  // The array as the endpoints wrote it before they streamed.
  std::string whole() const {
    auto db = db::Connection::open(file());
    auto st = all_rows(db);
    JsonWriter w;
    w.begin_array();
    while (st.step()) write_row(w, st);
    w.end_array();
    return w.take();
  }

  Response answer() const { return stream_rows(file(), all_rows, write_row, kPiece); }

  // Runs the producer, collecting the pieces; the sink refuses from piece
  // `refuse_from` on.
  static bool produce(const Response& r, std::vector<std::string>* pieces,
                      std::size_t refuse_from = SIZE_MAX) {
    return r.stream([&](std::string_view piece) {
      if (pieces->size() >= refuse_from) return false;
      pieces->emplace_back(piece);
      return true;
    });
  }

  // True when a writer can take the whole file, that is when no reader holds it.
  bool file_is_free() const {
    auto db = db::Connection::open(file());
    try {
      db.exec("PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE; COMMIT");
      return true;
    } catch (const db::SqliteError&) {
      return false;
    }
  }

  testing::TempDir dir_;
};

TEST_F(RowStreamTest, ShortArraysAreAnsweredWhole) {
  for (int added : {0, 1, 5}) {  // 0, 1 and 6 rows
    SCOPED_TRACE(added);
    add_rows(added);
    Response r = answer();
    EXPECT_FALSE(r.stream);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(r.body, whole());
  }
  EXPECT_EQ(Json::parse(answer().body).size(), 6u);
}

TEST_F(RowStreamTest, LongArraysComeInBoundedPiecesThatJoinToTheWholeText) {
  add_rows(300);
  const std::string expected = whole();
  ASSERT_GT(expected.size(), 4 * kPiece);
  Response r = answer();
  ASSERT_TRUE(r.stream);
  EXPECT_TRUE(r.body.empty());
  EXPECT_FALSE(file_is_free()) << "the snapshot is taken before the answer";

  std::vector<std::string> pieces;
  ASSERT_TRUE(produce(r, &pieces));
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    joined += pieces[i];
    // A piece ends after a whole row: never much more than its size.
    EXPECT_LT(pieces[i].size(), kPiece + 200);
    if (i + 1 < pieces.size()) EXPECT_GE(pieces[i].size(), kPiece);
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(Json::parse(joined).size(), 300u);
  EXPECT_TRUE(file_is_free());
}

TEST_F(RowStreamTest, AClientLeavingMidwayEndsTheReadAndFreesTheFile) {
  add_rows(300);
  Response r = answer();
  ASSERT_TRUE(r.stream);
  std::vector<std::string> pieces;
  EXPECT_FALSE(produce(r, &pieces, /*refuse_from=*/2));
  EXPECT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(file_is_free());
  // Called again (it never is by the server), it has nothing left to send.
  EXPECT_FALSE(produce(r, &pieces));
}

TEST_F(RowStreamTest, AnAnswerNeverSentStillFreesTheFile) {
  add_rows(300);
  {
    Response r = answer();
    ASSERT_TRUE(r.stream);
    EXPECT_FALSE(file_is_free());
  }
  EXPECT_TRUE(file_is_free());
}

TEST_F(RowStreamTest, FailuresOfTheQueryRaiseBeforeAnyAnswer) {
  add_rows(3);
  auto missing_table = [](db::Connection& db) { return db.prepare("SELECT id FROM nowhere"); };
  EXPECT_THROW(stream_rows(file(), missing_table, write_row, kPiece), db::SqliteError);
  EXPECT_THROW(stream_rows(dir_ / "missing.sqlite3", all_rows, write_row, kPiece), db::SqliteError);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.sqlite3"));
  // A row that cannot be written in the first piece is a failure of the call too.
  auto failing = [](JsonWriter&, const db::Statement&) { throw std::runtime_error("bad row"); };
  EXPECT_THROW(stream_rows(file(), all_rows, failing, kPiece), std::runtime_error);
  EXPECT_TRUE(file_is_free());
}

TEST_F(RowStreamTest, AFailureAfterTheFirstPiecePropagatesFromTheProducer) {
  add_rows(300);
  auto fails_late = [](JsonWriter& w, const db::Statement& row) {
    if (row.get_int(0) == 250) throw std::runtime_error("bad row");
    write_row(w, row);
  };
  Response r = stream_rows(file(), all_rows, fails_late, kPiece);
  ASSERT_TRUE(r.stream);
  std::vector<std::string> pieces;
  EXPECT_THROW(produce(r, &pieces), std::runtime_error);
  EXPECT_FALSE(pieces.empty());
  EXPECT_TRUE(file_is_free());
}

}  // namespace
}  // namespace vk::rest
