#include "ai/predictor_manager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "ai/stored_format.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/logging.h"
#include "predictor_fixture.h"
#include "rest/errors.h"
#include "testing/fake_clock.h"

namespace vk::ai {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<LearningRow>;

class PredictorManagerTest : public testing::PredictorFixture {
 protected:
  const Instant start_ = *parse_query_datetime("2025-08-21 10:15:00.0");
  vk::testing::FakeClock clock_{start_};
  PredictorManager manager_{predictors(), shared_tokenizer(), clock_};

  // Perspective with categories 10 (メール) and 9 (文書), each pair seen
  // `times` times in the history.
  std::int64_t two_categories(int times) {
    std::int64_t p = perspective();
    pair(category(p, "メール", 10), "Mail", "Inbox");
    pair(category(p, "文書", 9), "Word", "報告書の作成");
    for (int i = 0; i < times; ++i) {
      activity("2025-08-01 09:00:0" + std::to_string(i), "Mail", "Inbox");
      activity("2025-08-01 10:00:0" + std::to_string(i), "Word", "報告書の作成");
    }
    return p;
  }

  std::vector<std::string> folders() {
    std::vector<std::string> out;
    if (!fs::exists(predictors())) return out;
    for (const auto& e : fs::directory_iterator(predictors())) out.push_back(e.path().filename());
    return out;
  }
  std::int64_t records() { return count("SELECT count(*) FROM activities_activitypredictor"); }
};

TEST_F(PredictorManagerTest, LearningRowsAreOccurrencesOfRegisteredPairs) {
  std::int64_t p = perspective();
  std::int64_t mail = category(p, "メール");
  std::int64_t calls = category(p, "通話");
  std::int64_t other = category(perspective("other"), "x");
  pair(mail, "Mail", "Inbox");
  pair(calls, "Mail", "Inbox");  // registered twice: the first category wins
  pair(calls, "audio_stream", ":Zoom");
  pair(other, "Word", "doc");  // another perspective's pair
  activity("2025-08-01 08:59:59", "Mail", "Inbox");
  activity("2025-08-01 09:00:00", "Mail", "Inbox");
  activity("2025-08-01 09:01:00", "Word", "doc");
  activity("2025-08-01 09:02:00", "mail", "inbox");  // case matters
  activity("2025-08-01 09:03:00", "Mail", "Inbox");
  audio("2025-08-01 09:04:00", 1, "Chrome", "Meet", std::nullopt, "Zoom");
  audio("2025-08-01 09:05:00", 0, "audio_stream", "x", "a", "b");

  auto start = parse_query_datetime("2025-08-01 09:00:00.0");
  auto end = parse_query_datetime("2025-08-01 09:05:00.0");
  const std::string m = std::to_string(mail), c = std::to_string(calls);
  EXPECT_EQ(manager_.create_learning_data(db(), p, start, end, "Activity"),
            (Rows{{"Mail Inbox", m, "メール"},
                  {"Mail Inbox", m, "メール"},
                  {"audio_stream :Zoom", c, "通話"}}));
  EXPECT_EQ(manager_.create_learning_data(db(), p, std::nullopt, std::nullopt, "anything").size(),
            4u);
  EXPECT_EQ(manager_.create_learning_data(db(), p, start, end, "CategorizedActivity"),
            (Rows{{"Mail Inbox", m, "メール"},
                  {"Mail Inbox", c, "通話"},
                  {"audio_stream :Zoom", c, "通話"}}));
  EXPECT_EQ(manager_.get_audio_activities(db(), start, end),
            (std::vector<std::string>{"audio_stream :Zoom", "audio_stream audio_stream:x"}));
}

TEST_F(PredictorManagerTest, TrainsStoresAndPredicts) {
  log::setup_server_logging(predictors().parent_path() / "logs");
  std::int64_t p = two_categories(5);
  auto record = manager_.create_predictor(db(), p, parse_query_datetime("2025-08-01 00:00:00.0"),
                                          std::nullopt);
  log::shutdown_files();

  EXPECT_EQ(record.name, std::to_string(p) + "-20250821101500");  // display zone
  EXPECT_EQ(record.num_of_labels, 2);
  EXPECT_EQ(record.num_of_learning_data, 7);  // 10 rows, 3 of them for the test
  EXPECT_EQ(record.data_start, parse_query_datetime("2025-08-01 00:00:00.0"));
  EXPECT_FALSE(record.data_end);
  EXPECT_FALSE(record.using_);
  ASSERT_TRUE(record.score);
  EXPECT_EQ(record.score->substr(0, 58),
            "              precision    recall  f1-score   support\n\n   ");
  EXPECT_NE(record.score->find("\n         メール      "), std::string::npos);

  auto stored = find_predictor_record(db(), record.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->score, record.score);
  EXPECT_EQ(stored->created_dtime, clock_.now());

  fs::path folder = predictors() / *record.name;
  for (const char* f : {"large_data.csv", "label.dat", "vectorizer.dat", "model.dat"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / f)) << f;
  }
  EXPECT_EQ(read_file(folder / "large_data.csv")
                .rfind("title,category_id,name\r\nMail Inbox,10,メール\r\n", 0),
            0u);

  // Class 0 is category 10, yet predict answers the category ids.
  manager_.activate_predictor(p, *record.name);
  auto predictor = manager_.get_predictor(db(), p);
  ASSERT_TRUE(predictor);
  EXPECT_EQ(predictor->labels().labels(), (std::vector<std::string>{"10", "9"}));
  auto [mail_id, mail_p] = predictor->predict("Mail Inbox");
  EXPECT_EQ(mail_id, 10);
  EXPECT_GT(mail_p, 0.5);
  EXPECT_EQ(predictor->predict("Word 報告書").first, 9);
  auto [none_id, none_p] = predictor->predict("の。");  // no terms: intercepts decide
  EXPECT_TRUE(none_id == 9 || none_id == 10);
  EXPECT_GE(none_p, 0.5);

  std::string log = read_file(predictors().parent_path() / "logs" / "server.log");
  for (const char* line :
       {"10 learning rows", "features, 2 categories", "iterations", "stored as record"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(PredictorManagerTest, SmallestSplitTwoCategoriesOfTwo) {
  auto record = manager_.create_predictor(db(), two_categories(2), std::nullopt, std::nullopt);
  EXPECT_EQ(record.num_of_labels, 2);
  EXPECT_EQ(record.num_of_learning_data, 2);
}

// The caller learns when the learning data is read and when the record is
// about to be written, in that order, and holds its write lock while it is.
TEST_F(PredictorManagerTest, TrainingReadsFirstAndStoresUnderTheCallersLock) {
  const std::int64_t p = two_categories(2);
  std::mutex writer;
  std::vector<std::string> steps;
  TrainingHooks hooks;
  hooks.data_read = [&] { steps.push_back("read, " + std::to_string(records()) + " records"); };
  hooks.lock_for_write = [&] {
    steps.push_back("lock, " + std::to_string(records()) + " records");
    return std::unique_lock<std::mutex>(writer);
  };
  auto record = manager_.create_predictor(db(), p, std::nullopt, std::nullopt, "Activity", hooks);
  EXPECT_EQ(steps, (std::vector<std::string>{"read, 0 records", "lock, 0 records"}));
  EXPECT_EQ(records(), 1);
  EXPECT_GT(record.id, 0);
  EXPECT_TRUE(writer.try_lock()) << "the lock was kept after the record was stored";
  writer.unlock();
}

TEST_F(PredictorManagerTest, FailedTrainingsLeaveNoFolderAndNoRecord) {
  struct Case {
    const char* what;
    int category_times[3];
    int status;  // 400 for the single-row message, else 0 (an unexpected failure)
  } cases[] = {
      {"single occurrence", {1, 3, 0}, 400},
      {"three categories of two: test part too small", {2, 2, 2}, 0},
      {"no occurrence at all", {0, 0, 0}, 0},
      {"one category only", {4, 0, 0}, 0},
  };
  int second = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t p = perspective();
    for (int k = 0; k < 3; ++k) {
      std::int64_t cat = category(p, "c" + std::to_string(k));
      std::string title = std::string(c.what) + std::to_string(k);
      pair(cat, "App", title);
      for (int i = 0; i < c.category_times[k]; ++i) {
        activity(
            "2025-08-02 09:" + std::to_string(10 + k) + ":" + std::to_string(10 + second++ % 50),
            "App", title);
      }
    }
    try {
      manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
      ADD_FAILURE() << "no error";
    } catch (const InvalidInput& e) {
      // The refusal as the frame answers it.
      auto answer = rest::answer_for(e);
      ASSERT_TRUE(answer);
      EXPECT_EQ(c.status, 400);
      EXPECT_EQ(answer->status, 400);
      EXPECT_EQ(Json::parse(answer->body), rest::detail(kTooFewRowsMessage));
    } catch (const std::exception& e) {
      EXPECT_EQ(c.status, 0) << e.what();
    }
    EXPECT_EQ(folders(), std::vector<std::string>{});
    EXPECT_EQ(records(), 0);
  }
}

TEST_F(PredictorManagerTest, TwoTrainingsInOneSecondFailTheSecond) {
  std::int64_t p = two_categories(3);
  auto first = manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  EXPECT_THROW(manager_.create_predictor(db(), p, std::nullopt, std::nullopt), TrainingError);
  EXPECT_EQ(folders(), std::vector<std::string>{*first.name});
  EXPECT_TRUE(fs::exists(predictors() / *first.name / "model.dat"));
  EXPECT_EQ(records(), 1);
  clock_.advance(std::chrono::seconds(1));
  EXPECT_NO_THROW(manager_.create_predictor(db(), p, std::nullopt, std::nullopt));
}

TEST_F(PredictorManagerTest, CacheFollowsActivationAndDeletion) {
  std::int64_t p = two_categories(3);
  auto record = manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  EXPECT_EQ(manager_.get_predictor(db(), p), nullptr);
  // An empty entry is looked up again at the next call.
  db().exec("UPDATE activities_activitypredictor SET \"using\" = 1");
  auto loaded = manager_.get_predictor(db(), p);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(manager_.get_predictor(db(), p), loaded);  // cached, not reloaded

  EXPECT_FALSE(manager_.delete_predictor(db(), std::nullopt, *record.name));
  EXPECT_FALSE(manager_.delete_predictor(db(), 0, *record.name));
  EXPECT_FALSE(manager_.delete_predictor(db(), p, ""));
  EXPECT_THROW(manager_.delete_predictor(db(), p + 1, *record.name), std::runtime_error);
  EXPECT_EQ(records(), 1);

  EXPECT_TRUE(manager_.delete_predictor(db(), p, *record.name));
  EXPECT_EQ(records(), 0);
  EXPECT_EQ(folders(), std::vector<std::string>{});
  EXPECT_EQ(manager_.get_predictor(db(), p), nullptr);
}

// A categorisation reads on a snapshot taken before the predictor in use was
// deleted: it answers as it would right after the deletion (no predictor),
// not with a failure to load the removed files, and the deleted predictor
// is not cached for later requests.
TEST_F(PredictorManagerTest, ASnapshotFromBeforeADeletionGetsNoPredictor) {
  std::int64_t p = two_categories(3);
  auto record = manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  db().exec("PRAGMA journal_mode = WAL");
  db().exec("UPDATE activities_activitypredictor SET \"using\" = 1");
  auto snapshot = db::Connection::open(paths().db());
  snapshot.exec("BEGIN");
  snapshot.exec("SELECT count(*) FROM activities_activitypredictor");

  ASSERT_TRUE(manager_.delete_predictor(db(), p, *record.name));
  ASSERT_EQ(count("SELECT count(*) FROM activities_activitypredictor"), 0);
  std::shared_ptr<const Predictor> got;
  EXPECT_NO_THROW(got = manager_.get_predictor(snapshot, p));
  EXPECT_EQ(got, nullptr);
  snapshot.exec("COMMIT");
  EXPECT_EQ(manager_.get_predictor(db(), p), nullptr);
}

TEST_F(PredictorManagerTest, SeveralActiveRecordsMeanNoPredictor) {
  std::int64_t p = two_categories(3);
  manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  clock_.advance(std::chrono::seconds(5));
  manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  db().exec("UPDATE activities_activitypredictor SET \"using\" = 1");
  EXPECT_EQ(manager_.load_predictor(db(), p), nullptr);
}

TEST_F(PredictorManagerTest, MissingOrForeignFilesFailLoudly) {
  std::int64_t p = two_categories(3);
  auto record = manager_.create_predictor(db(), p, std::nullopt, std::nullopt);
  fs::path folder = predictors() / *record.name;
  fs::remove(folder / "model.dat");
  EXPECT_THROW(manager_.activate_predictor(p, *record.name), FileError);
  write_file_atomic(folder / "vectorizer.dat", "# another format\n");
  EXPECT_THROW(manager_.activate_predictor(p, *record.name), FormatError);
  db().exec("UPDATE activities_activitypredictor SET \"using\" = 1");
  EXPECT_THROW(manager_.get_predictor(db(), p), FormatError);
}

TEST_F(PredictorManagerTest, UnsafeNamesTouchNoFile) {
  std::int64_t p = perspective();
  fs::path outside = predictors().parent_path() / "outside";
  fs::create_directories(outside);
  vk::testing::write_text(outside / "keep.txt", "x");
  fs::create_directories(predictors());
  fs::create_directory_symlink(outside, predictors() / "1-20250101000000");

  for (std::string name :
       {"../outside", "1-2025", "x-20250101000000", "1-20250101000000/..", "1-20250101000000"}) {
    SCOPED_TRACE(name);
    db().prepare(
            "INSERT INTO activities_activitypredictor (p_id, name, created_dtime,"
            " num_of_labels, num_of_learning_data, \"using\") VALUES (?1, ?2,"
            " '2025-01-01 00:00:00', 2, 2, 1)")
        .bind_all(p, name)
        .run();
    EXPECT_THROW(manager_.load_predictor(db(), p), UnsafePredictorName);
    EXPECT_THROW(manager_.activate_predictor(p, name), UnsafePredictorName);
    EXPECT_THROW(manager_.delete_predictor(db(), p, name), UnsafePredictorName);
    EXPECT_EQ(records(), 1);  // the record stays
    db().exec("DELETE FROM activities_activitypredictor");
  }
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_TRUE(fs::is_symlink(predictors() / "1-20250101000000"));
  EXPECT_TRUE(is_predictor_name("12-20250821101500"));
  EXPECT_FALSE(is_predictor_name("-20250821101500"));
}

}  // namespace
}  // namespace vk::ai
