#include "ai/logistic_regression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ai/label_codes.h"
#include "ai/stored_format.h"
#include "common/json.h"
#include "testing/temp_dir.h"

namespace vk::ai {
namespace {

// Rows that carry no feature at all: only the intercepts can be learnt.
SparseRows empty_rows(int n) { return SparseRows(n, 1); }

TEST(LogisticRegressionTest, BalancedWeightsEvenOutUnequalClasses) {
  // Unweighted, the intercept would settle at ln(1/3); weighted by
  // n / (K n_c) both classes weigh the same and it stays at zero.
  auto m = LogisticRegression::fit(empty_rows(4), {0, 0, 0, 1}, 2);
  RowMatrix p = m.predict_proba(empty_rows(1));
  EXPECT_NEAR(p(0, 1), 0.5, 1e-6);

  auto m3 = LogisticRegression::fit(empty_rows(6), {0, 1, 1, 2, 2, 2}, 3);
  RowMatrix p3 = m3.predict_proba(empty_rows(1));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p3(0, k), 1.0 / 3, 1e-6);
}

TEST(LogisticRegressionTest, EqualScoresPickTheLowestClass) {
  RowMatrix coef = RowMatrix::Zero(1, 3);
  LogisticRegression m(3, coef, Eigen::VectorXd::Zero(3));
  EXPECT_EQ(m.predict(empty_rows(1))[0], 0);
  LogisticRegression b(2, RowMatrix::Zero(1, 1), Eigen::VectorXd::Zero(1));
  EXPECT_EQ(b.predict(empty_rows(1))[0], 0);  // class 1 only for a positive score
}

TEST(LogisticRegressionTest, RefusesInconsistentInput) {
  EXPECT_THROW(LogisticRegression::fit(empty_rows(2), {0, 0}, 2), std::invalid_argument);
  EXPECT_THROW(LogisticRegression::fit(empty_rows(2), {0, 1}, 1), std::invalid_argument);
  EXPECT_THROW(LogisticRegression::fit(empty_rows(3), {0, 1}, 2), std::invalid_argument);
  EXPECT_THROW(LogisticRegression::fit(empty_rows(2), {0, 2}, 2), std::invalid_argument);
}

TEST(LogisticRegressionTest, StoredFormReadsBackExactlyAndRefusesOtherFiles) {
  RowMatrix coef(2, 3);
  coef << 0.1, -2.5e-17, 3, 1.0 / 3, 0, -7;
  Eigen::VectorXd b(3);
  b << 1e300, -0.5, 2.0 / 3;
  LogisticRegression m(3, coef, b);
  auto back = LogisticRegression::deserialize(m.serialize());
  EXPECT_EQ(back.classes(), 3);
  EXPECT_EQ(back.coef(), coef);
  EXPECT_EQ(back.intercept(), b);
  std::string s = m.serialize();
  for (std::string bad : {std::string("VK-LOGREG 0\n"), std::string("VK-TFIDF 1\n0\n"),
                          s.substr(0, s.size() - 2), std::string("VK-LOGREG 1\n3 1\n1 2\n1 2 3\n"),
                          std::string("VK-LOGREG 1\n3 1\n1 2 nan\n1 2 3\n")}) {
    EXPECT_THROW(LogisticRegression::deserialize(bad), FormatError) << bad;
  }
}

// A deterministic data set of texts: each class has its own topic words and
// every text mixes in shared words and, now and then, another class's word.
struct DataSet {
  std::vector<std::string> texts;
  std::vector<std::string> labels;
};

DataSet make_data(int classes, int rows, std::uint64_t seed) {
  const char* shared[] = {"会議", "資料", "Report", "the", "日", "作成", "Chrome", "メール"};
  std::uint64_t s = seed;
  auto next = [&s](std::uint64_t bound) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return (s >> 33) % bound;
  };
  const char* label_names[] = {"10", "9", "7", "23", "5"};
  DataSet d;
  for (int i = 0; i < rows; ++i) {
    int c = static_cast<int>(next(static_cast<std::uint64_t>(classes)));
    if (i < classes) c = i;
    std::string text;
    int words = 2 + static_cast<int>(next(6));
    for (int w = 0; w < words; ++w) {
      if (!text.empty()) text += ' ';
      std::uint64_t r = next(100);
      if (r < 45) {
        text += "Topic" + std::to_string(c) + "w" + std::to_string(next(12));
      } else if (r < 60) {
        text += "topic" + std::to_string(next(static_cast<std::uint64_t>(classes))) + "w" +
                std::to_string(next(12));
      } else {
        text += shared[next(8)];
      }
    }
    d.texts.push_back(text);
    d.labels.push_back(label_names[c]);
  }
  return d;
}

bool sklearn_available() {
  return std::system("/usr/bin/python3 -c 'import sklearn' >/dev/null 2>&1") == 0;
}

struct AgreementCase {
  int classes;
  int rows;
};

class SklearnAgreementTest : public ::testing::TestWithParam<AgreementCase> {};

// Fits the same texts here and with scikit-learn and compares vocabulary, idf
// and the probabilities of held-out texts.
TEST_P(SklearnAgreementTest, ProbabilitiesAgreeWithinOneThousandth) {
  if (!sklearn_available()) GTEST_SKIP() << "python3 with scikit-learn is not installed";
  const auto [classes, rows] = GetParam();
  DataSet train = make_data(classes, rows, 7 + classes);
  DataSet test = make_data(classes, 200, 1000 + classes);
  test.texts.push_back("");
  test.texts.push_back("unknown words only");

  testing::TempDir dir;
  Json input = {
      {"train_texts", train.texts}, {"train_labels", train.labels}, {"test_texts", test.texts}};
  testing::write_text(dir / "in.json", input.dump());
  std::string cmd = std::string("/usr/bin/python3 ") + VK_SKLEARN_REFERENCE + " " +
                    (dir / "in.json").string() + " " + (dir / "out.json").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Json ref = Json::parse(testing::read_text(dir / "out.json"));

  TfidfVectorizer v;
  SparseRows x = v.fit_transform(train.texts);
  ASSERT_EQ(Json(v.terms()), ref["terms"]);
  for (std::size_t c = 0; c < v.idf().size(); ++c) {
    ASSERT_NEAR(v.idf()[c], ref["idf"][c].get<double>(), 1e-12);
  }
  LabelCodes codes(train.labels);
  ASSERT_EQ(Json(codes.labels()), ref["classes"]);
  std::vector<int> y;
  for (const auto& l : train.labels) y.push_back(codes.class_of(l));
  FitSummary summary;
  auto model = LogisticRegression::fit(x, y, codes.classes(), {}, &summary);
  RowMatrix p = model.predict_proba(v.transform(test.texts));

  double worst = 0;
  for (Eigen::Index i = 0; i < p.rows(); ++i) {
    for (Eigen::Index k = 0; k < p.cols(); ++k) {
      worst = std::max(worst, std::abs(p(i, k) - ref["proba"][i][k].get<double>()));
    }
  }
  std::printf(
      "K=%d rows=%d: largest probability difference %.2e; iterations %d (scikit-learn %d)\n",
      classes, rows, worst, summary.iterations, ref["n_iter"].get<int>());
  EXPECT_LT(worst, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Classes, SklearnAgreementTest,
                         ::testing::Values(AgreementCase{2, 400}, AgreementCase{3, 300},
                                           AgreementCase{5, 1500}),
                         [](const auto& info) {
                           return "K" + std::to_string(info.param.classes) + "Rows" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace vk::ai
