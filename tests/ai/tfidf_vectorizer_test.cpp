#include "ai/tfidf_vectorizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/stored_format.h"

namespace vk::ai {
namespace {

std::vector<std::string> terms_of(std::string_view text) {
  std::vector<std::string> out;
  for_each_term(text, [&](std::string_view t) { out.emplace_back(t); });
  return out;
}

TEST(TermPatternTest, TakesMaximalRunsOfUnicodeWordCharacters) {
  EXPECT_EQ(terms_of("a-b c_d 日本語、テスト 1.5 ｘｙ é"),
            (std::vector<std::string>{"a", "b", "c_d", "日本語", "テスト", "1", "5", "ｘｙ", "é"}));
  EXPECT_EQ(terms_of(std::string("ab\xff\xfe"
                                 "cd",
                                 6)),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(terms_of("").empty());
  EXPECT_TRUE(terms_of(" - ").empty());
}

double at(const SparseRows& m, int row, int col) { return m.coeff(row, col); }

TEST(TfidfVectorizerTest, FitsSmoothedIdfRawCountsAndUnitRows) {
  TfidfVectorizer v;
  SparseRows m = v.fit_transform({"Report report 日本", "report 東京", "日 本", "- 。"});
  EXPECT_EQ(v.terms(), (std::vector<std::string>{"report", "日", "日本", "本", "東京"}));
  const double n = 4;
  const double idf_report = std::log((1 + n) / (1 + 2)) + 1;
  const double idf_once = std::log((1 + n) / (1 + 1)) + 1;
  EXPECT_DOUBLE_EQ(v.idf()[0], idf_report);
  EXPECT_DOUBLE_EQ(v.idf()[2], idf_once);
  double a = 2 * idf_report, b = idf_once, len = std::sqrt(a * a + b * b);
  EXPECT_DOUBLE_EQ(at(m, 0, 0), a / len);
  EXPECT_DOUBLE_EQ(at(m, 0, 2), b / len);
  EXPECT_EQ(at(m, 0, 1), 0.0);
  EXPECT_DOUBLE_EQ(at(m, 2, 1), 1 / std::sqrt(2.0));  // one-character terms count
  EXPECT_EQ(m.row(3).nonZeros(), 0);                  // no terms: the zero vector
}

TEST(TfidfVectorizerTest, TransformIgnoresUnknownTermsAndLetterCase) {
  TfidfVectorizer v;
  v.fit_transform({"report 日本", "memo"});
  SparseRows m = v.transform({"REPORT 日本", "report 日本 unknown", "unknown", ""});
  for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(at(m, 0, c), at(m, 1, c));
  EXPECT_EQ(m.row(2).nonZeros(), 0);
  EXPECT_EQ(m.row(3).nonZeros(), 0);
  EXPECT_EQ(m.cols(), 3);
}

TEST(TfidfVectorizerTest, StoredFormReadsBackAndRefusesOtherFiles) {
  TfidfVectorizer v;
  v.fit_transform({"Report 日本 memo", "memo"});
  TfidfVectorizer back = TfidfVectorizer::deserialize(v.serialize());
  EXPECT_EQ(back.terms(), v.terms());
  EXPECT_EQ(back.idf(), v.idf());
  SparseRows a = v.transform({"memo report"}), b = back.transform({"memo report"});
  EXPECT_EQ(a.coeff(0, 1), b.coeff(0, 1));

  std::string stored = v.serialize();
  for (std::string bad :
       {std::string(), std::string("VK-TFIDF 2\n0\n"), std::string("VK-LOGREG 1\n2 0\n0\n"),
        stored.substr(0, stored.size() - 3), stored + "extra\n"}) {
    EXPECT_THROW(TfidfVectorizer::deserialize(bad), FormatError) << bad;
  }
}

}  // namespace
}  // namespace vk::ai
