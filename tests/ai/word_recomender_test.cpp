#include "ai/word_recomender.h"

#include <gtest/gtest.h>

namespace vk::ai {
namespace {

const Tokenizer& tokenizer() { return *shared_tokenizer(); }

TEST(CandidateNounsTest, JoinsAdjacentNounsButNotAcrossBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"東京都庁へ行く", {"東京都庁"}},
      {"Editor report", {"Editor", "report"}},
      {"会議資料の作成 - Word", {"会議資料", "作成", "-", "Word"}},
      // Brackets read as blanks: without that, [memo] would be one noun.
      {"Chrome [memo](下書き)", {"Chrome", "memo", "下書き"}},
      {"の、。", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(candidate_nouns(tokenizer(), c.text), c.expected) << c.text;
  }
}

std::vector<std::pair<std::string, std::int64_t>> recommend(CategoryWords category,
                                                            std::int64_t limit = 50) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (auto& wc : WordRecomender(tokenizer(), std::move(category)).createRecomendations(limit)) {
    out.emplace_back(wc.word, wc.count);
  }
  return out;
}

using Counts = std::vector<std::pair<std::string, std::int64_t>>;

TEST(WordRecomenderTest, CountsNounsOfPairTextsMostFrequentFirst) {
  CategoryWords c;
  c.activities = {
      {"Excel", "売上 集計"}, {"Excel", "売上 予算"}, {"Word", "予算 売上"}, {"Word", "議事録"}};
  // Excel 2, 売上 3, 予算 2, Word 2; 集計 and 議事録 once only.
  EXPECT_EQ(recommend(c), (Counts{{"売上", 3}, {"Excel", 2}, {"予算", 2}, {"Word", 2}}));
  EXPECT_EQ(recommend(c, 2), (Counts{{"売上", 3}, {"Excel", 2}}));
  EXPECT_EQ(recommend(c, 0), Counts{});
  EXPECT_EQ(recommend(c, -1), Counts{});
}

TEST(WordRecomenderTest, EqualCountsKeepTheOrderFirstMet) {
  CategoryWords c;
  c.activities = {{"Zeta", "Alpha"}, {"Alpha", "Zeta"}, {"Zeta", "Alpha"}};
  EXPECT_EQ(recommend(c), (Counts{{"Zeta", 3}, {"Alpha", 3}}));
}

TEST(WordRecomenderTest, LeavesOutTheCategorysKeywordsOnly) {
  CategoryWords c;
  c.activities = {{"Mail", "請求書"}, {"Mail", "請求書"}};
  c.key_words = {"Mail"};  // positive or negative alike
  EXPECT_EQ(recommend(c), (Counts{{"請求書", 2}}));
}

TEST(WordRecomenderTest, AShortNounEndsTheCountingOfItsPair) {
  CategoryWords c;
  // "-" is a one-character noun: Word after it is never counted.
  c.activities = {{"会議資料", "- Word"}, {"会議資料", "- Word"}, {"x", "会議資料 Word"}};
  EXPECT_EQ(recommend(c), (Counts{{"会議資料", 2}}));
}

TEST(WordRecomenderTest, NoPairsNoWords) { EXPECT_EQ(recommend(CategoryWords{}), Counts{}); }

}  // namespace
}  // namespace vk::ai
