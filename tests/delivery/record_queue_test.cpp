#include "delivery/record_queue.h"

#include <gtest/gtest.h>

#include <sstream>

#include "delivery/test_support.h"
#include "testing/temp_dir.h"

namespace vk::delivery {
namespace {

namespace fs = std::filesystem;

class RecordQueueTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "queue" / "activity.jsonl"; }
  std::unique_ptr<RecordQueue> open(std::size_t max_records = RecordQueue::kDefaultMaxRecords) {
    return std::make_unique<RecordQueue>(file(), max_records);
  }
  static Json record(const std::string& title) {
    return Json{{"start_time", "2024-05-01 09:00:00.000000+0000 " + title}, {"title", title}};
  }
  static std::vector<std::string> titles(const std::vector<Json>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r["title"]);
    return out;
  }
  static std::vector<std::string> titles(const RecordQueue& q) { return titles(q.records()); }
  // The titles that a fresh queue on the file reads back.
  std::vector<std::string> titles_on_disk() { return titles(*open()); }
  // Every line of the file is a whole JSON object.
  void expect_clean_lines() {
    std::istringstream in(testing::read_text(file()));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty()) {
        EXPECT_TRUE(Json::parse(line).is_object()) << line;
      }
    }
    EXPECT_TRUE(testing::read_text(file()).empty() || testing::read_text(file()).back() == '\n');
  }

  testing::TempDir dir_;
  testing::LogCapture log_{{"awatch.queue"}};
};

using Titles = std::vector<std::string>;

TEST_F(RecordQueueTest, AppendedRecordsOutliveTheQueueOldestFirst) {
  {
    auto q = open();
    for (const char* t : {"one", "two", "three"}) q->append(record(t));
    EXPECT_TRUE(q->on_disk());
  }
  EXPECT_EQ(titles_on_disk(), (Titles{"one", "two", "three"}));
  EXPECT_TRUE(log_.has("3 records wait for delivery from an earlier run")) << log_.all();
}

TEST_F(RecordQueueTest, DamagedLinesAreSkippedAndTheNextAppendStartsOnALineOfItsOwn) {
  const std::string one = dump_compact(record("one"));
  const std::string two = dump_compact(record("two"));
  struct Case {
    const char* name;
    std::string content;
    Titles read;
    const char* logged;
  } cases[] = {
      {"torn last line",
       one + "\n" + two + "\n{\"start_time\":\"2024-05-",
       {"one", "two"},
       "skipped a torn last line"},
      {"torn first line", "{\"title\":\"on", {}, "skipped a torn last line"},
      {"garbage inside",
       one + "\nnot json\n[1,2]\n" + two + "\n",
       {"one", "two"},
       "skipped a line that is not a record"},
      {"blank lines", "\n" + one + "\n\n", {"one"}, nullptr},
      {"empty file", "", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(file().parent_path());
    testing::write_text(file(), c.content);
    testing::LogCapture log({"awatch.queue"});
    {
      auto q = open();
      EXPECT_EQ(titles(*q), c.read);
      if (c.logged) {
        EXPECT_TRUE(log.has(c.logged)) << log.all();
      }
      q->append(record("new"));
    }
    Titles want = c.read;
    want.push_back("new");
    EXPECT_EQ(titles_on_disk(), want);
    expect_clean_lines();
  }
}

TEST_F(RecordQueueTest, AFullQueueDropsTheOldestWithAWarning) {
  {
    auto q = open(5);
    for (int i = 1; i <= 7; ++i) q->append(record("r" + std::to_string(i)));
    EXPECT_EQ(titles(*q), (Titles{"r3", "r4", "r5", "r6", "r7"}));
  }
  EXPECT_TRUE(log_.has("warning the delivery queue " + file().string() +
                       " is full (5 records): dropped the 1 oldest, which started from "
                       "2024-05-01 09:00:00.000000+0000 r1"))
      << log_.all();
  EXPECT_EQ(titles_on_disk(), (Titles{"r3", "r4", "r5", "r6", "r7"}));
  expect_clean_lines();
}

TEST_F(RecordQueueTest, ALargeBoundDropsAHundredthAtOnce) {
  auto q = open(200);
  for (int i = 0; i < 201; ++i) q->append(record("r" + std::to_string(i)));
  EXPECT_EQ(q->size(), 199u);
  EXPECT_EQ(titles(q->front(1).records), Titles{"r2"});
  EXPECT_TRUE(log_.has("dropped the 2 oldest")) << log_.all();
}

TEST_F(RecordQueueTest, RemovingDeliveredRecordsKeepsLaterOnesOnDisk) {
  auto q = open();
  for (const char* t : {"a", "b", "c"}) q->append(record(t));
  auto front = q->front(2);
  EXPECT_EQ(titles(front.records), (Titles{"a", "b"}));
  q->append(record("d"));  // arrives while a and b are under way
  q->remove_through(front.end);
  EXPECT_EQ(titles(*q), (Titles{"c", "d"}));
  q.reset();
  EXPECT_EQ(titles_on_disk(), (Titles{"c", "d"}));

  auto again = open();
  again->remove_through(again->front(10).end);
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(testing::read_text(file()), "");
}

TEST_F(RecordQueueTest, RecordsTheBoundDroppedWhileUnderWayAreNotRemovedTwice) {
  auto q = open(3);
  for (const char* t : {"a", "b", "c"}) q->append(record(t));
  auto front = q->front(2);  // a and b go out
  q->append(record("d"));    // the bound drops a meanwhile
  q->remove_through(front.end);
  EXPECT_EQ(titles(*q), (Titles{"c", "d"}));
}

TEST_F(RecordQueueTest, ASecondQueueOnTheSameFileKeepsItsRecordsInMemory) {
  auto first = open();
  first->append(record("first"));
  auto second = open();
  EXPECT_TRUE(log_.has("is in use by another run")) << log_.all();
  EXPECT_FALSE(second->on_disk());
  EXPECT_TRUE(second->empty());  // it does not read what the first one holds
  second->append(record("second"));
  EXPECT_EQ(titles(*second), Titles{"second"});
  first.reset();
  second.reset();
  EXPECT_EQ(titles_on_disk(), Titles{"first"});
}

TEST_F(RecordQueueTest, AFolderThatCannotBeCreatedLeavesTheRecordsInMemory) {
  testing::write_text(dir_ / "queue", "a file where the folder should be");
  auto q = open();
  EXPECT_FALSE(q->on_disk());
  q->append(record("kept"));
  EXPECT_EQ(titles(*q), Titles{"kept"});
  EXPECT_TRUE(log_.has("cannot create the folder of the delivery queue")) << log_.all();
}

}  // namespace
}  // namespace vk::delivery
