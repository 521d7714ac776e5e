// Label codes, the learning-data file, the split and the score report.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ai/label_codes.h"
#include "ai/learning_rows.h"
#include "ai/score_report.h"
#include "ai/stored_format.h"
#include "ai/train_test_split.h"
#include "common/files.h"
#include "testing/temp_dir.h"

namespace vk::ai {
namespace {

TEST(LabelCodesTest, SortsCategoryIdsAsTexts) {
  LabelCodes codes({"9", "10", "9", "2"});
  EXPECT_EQ(codes.labels(), (std::vector<std::string>{"10", "2", "9"}));
  EXPECT_EQ(codes.class_of("10"), 0);
  EXPECT_EQ(codes.class_of("9"), 2);
  EXPECT_EQ(codes.class_of("3"), -1);
  EXPECT_EQ(LabelCodes::deserialize(codes.serialize()).labels(), codes.labels());
  for (std::string bad : {"", "VK-LABELS 1\n1\n7\n", "VK-LABELS 1\n2\n9\n10\n",
                          "VK-LABELS 1\n2\n10\nx\n", "VK-TFIDF 1\n0\n"}) {
    EXPECT_THROW(LabelCodes::deserialize(bad), FormatError) << bad;
  }
}

TEST(LabelCodesTest, LabelToNameforListNamesEachLabelByItsFirstRow) {
  std::vector<LearningRow> rows = {
      {"a", "9", "nine"}, {"b", "10", "ten"}, {"c", "10", "renamed ten"}};
  EXPECT_EQ(labelToNameforList(rows, {"10", "9"}), (std::vector<std::string>{"ten", "nine"}));
}

TEST(LearningCsvTest, QuotesOnlyWhereNeededAndReadsBack) {
  std::vector<LearningRow> rows = {{"Mail Inbox", "3", "メール"},
                                   {"Word a,b \"x\"", "10", "line\r\nbreak"},
                                   {"", "4", "empty title"}};
  std::string text = learning_csv(rows);
  EXPECT_EQ(text,
            "title,category_id,name\r\nMail Inbox,3,メール\r\n\"Word a,b \"\"x\"\"\",10,"
            "\"line\r\nbreak\"\r\n,4,empty title\r\n");
  EXPECT_EQ(parse_learning_csv(text), rows);
  EXPECT_THROW(parse_learning_csv("a,b,c\r\n"), std::runtime_error);
  EXPECT_THROW(parse_learning_csv("title,category_id,name\r\nx,1\r\n"), std::runtime_error);
  EXPECT_THROW(parse_learning_csv("title,category_id,name\r\n\"x,1,n\r\n"), std::runtime_error);

  testing::TempDir dir;
  write_csv(dir / "large_data.csv", rows);
  EXPECT_EQ(read_csv(dir / "large_data.csv"), rows);
  EXPECT_THROW(write_csv(dir / "none.csv", {}), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.csv"));
  EXPECT_THROW(read_csv(dir / "missing.csv"), FileError);
}

std::vector<int> classes_of(const std::vector<int>& y, const std::vector<std::size_t>& idx) {
  std::vector<int> out;
  for (auto i : idx) out.push_back(y[i]);
  return out;
}

TEST(StratifiedSplitTest, TestPartIsTheCeilingOfThirtyPercentSpreadOverClasses) {
  struct Case {
    std::vector<int> counts;
    std::size_t test_rows;
  } cases[] = {{{2, 2}, 2}, {{50, 30, 20}, 30}, {{3, 3, 4}, 3}, {{90, 2, 2}, 29}};
  for (const auto& c : cases) {
    std::vector<int> y;
    for (std::size_t k = 0; k < c.counts.size(); ++k) y.insert(y.end(), c.counts[k], int(k));
    std::reverse(y.begin(), y.end());
    Split s = stratified_split(y, static_cast<int>(c.counts.size()));
    EXPECT_EQ(s.test.size(), c.test_rows);
    EXPECT_EQ(s.train.size() + s.test.size(), y.size());
    std::set<std::size_t> all(s.train.begin(), s.train.end());
    all.insert(s.test.begin(), s.test.end());
    EXPECT_EQ(all.size(), y.size());
    auto test_classes = classes_of(y, s.test), train_classes = classes_of(y, s.train);
    for (std::size_t k = 0; k < c.counts.size(); ++k) {
      auto in_test = std::count(test_classes.begin(), test_classes.end(), int(k));
      EXPECT_GE(in_test, 1);
      EXPECT_GE(std::count(train_classes.begin(), train_classes.end(), int(k)), 1);
      EXPECT_NEAR(double(in_test), 0.3 * c.counts[k], 1.0);
    }
  }
}

TEST(StratifiedSplitTest, FixedBySeed) {
  std::vector<int> y;
  for (int i = 0; i < 100; ++i) y.push_back(i % 4);
  EXPECT_EQ(stratified_split(y, 4).test, stratified_split(y, 4).test);
  EXPECT_NE(stratified_split(y, 4).test, stratified_split(y, 4, 0.3, 43).test);
}

TEST(StratifiedSplitTest, RefusesClassesTooSmallAndSplitsTooSmall) {
  EXPECT_THROW(stratified_split({0, 0, 0, 1}, 2), SingleRowClassError);
  // 6 rows, 3 classes: the test part would hold 2 rows for 3 classes.
  try {
    stratified_split({0, 0, 1, 1, 2, 2}, 3);
    FAIL() << "no error";
  } catch (const SingleRowClassError&) {
    FAIL() << "wrong error";
  } catch (const std::runtime_error&) {
  }
}

TEST(ScoreReportTest, MatchesTheTableByteForByte) {
  EXPECT_EQ(score_report({0, 0, 1, 2, 2}, {0, 1, 1, 2, 0}, {"会議", "メール作成", "x"}),
            "              precision    recall  f1-score   support\n\n"
            "          会議       0.50      0.50      0.50         2\n"
            "       メール作成       0.50      1.00      0.67         1\n"
            "           x       1.00      0.50      0.67         2\n\n"
            "    accuracy                           0.60         5\n"
            "   macro avg       0.67      0.67      0.61         5\n"
            "weighted avg       0.70      0.60      0.60         5\n");
  // A name longer than 12 characters widens the first column; a class never
  // predicted has precision 0.
  EXPECT_EQ(score_report({0, 1, 1}, {0, 0, 0}, {"カテゴリーの長い名前カテゴリーの長い", "b"}),
            "                    precision    recall  f1-score   support\n\n"
            "カテゴリーの長い名前カテゴリーの長い       0.33      1.00      0.50         1\n"
            "                 b       0.00      0.00      0.00         2\n\n"
            "          accuracy                           0.33         3\n"
            "         macro avg       0.17      0.50      0.25         3\n"
            "      weighted avg       0.11      0.33      0.17         3\n");
}

TEST(ScoreReportTest, EveryClassMustAppear) {
  EXPECT_THROW(score_report({0, 0}, {0, 0}, {"a", "b"}), std::runtime_error);
}

}  // namespace
}  // namespace vk::ai
