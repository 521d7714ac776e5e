// Times predictor training on synthetic learning rows and writes what
// sklearn_side.py needs to fit scikit-learn on the same rows and compare.
//
// usage: ai_train_bench OUT_DIR [rows=100000] [classes=20] [terms=5000] [own=0.33]
// (own: the share of a title's words drawn from its category's own words;
// lower values make the categories harder to tell apart)
// Writes OUT_DIR/data.json (tokenised texts, labels, split) and
// OUT_DIR/ours.json (timings, iterations, probabilities of the test part).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/label_codes.h"
#include "ai/logistic_regression.h"
#include "ai/predictor.h"
#include "ai/tfidf_vectorizer.h"
#include "ai/tokenizer.h"
#include "ai/train_test_split.h"
#include "common/json.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t below(std::uint64_t bound) {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (s_ >> 33) % bound;
  }
  double unit() { return static_cast<double>(below(1u << 30)) / (1u << 30); }

 private:
  std::uint64_t s_;
};

// Latin words of three to four letters; MeCab keeps each as one morpheme.
std::string latin_word(int i) {
  std::string w;
  int n = i + 26 * 26;  // at least three letters
  while (n > 0) {
    w += static_cast<char>('a' + n % 26);
    n /= 26;
  }
  return w;
}

const char* kJapanese[] = {"会議",   "資料", "作成", "メール", "報告", "予算", "設計", "確認",
                           "議事録", "顧客", "売上", "集計",   "請求", "契約", "開発", "検索",
                           "共有",   "編集", "写真", "動画",   "日程", "調整", "営業", "企画"};

// Titles: a class's own words with probability `own_share`, Japanese words
// now and then, the rest from a skewed draw over all terms (so the frequent
// words are shared by every class).
std::vector<std::pair<std::string, std::string>> make_rows(int rows, int classes, int terms,
                                                           double own_share) {
  Rng rng(20240501);
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(rows);
  const int own = std::max(1, terms / classes);
  for (int i = 0; i < rows; ++i) {
    int c = static_cast<int>(rng.below(static_cast<std::uint64_t>(classes)));
    std::string text = "App" + latin_word(c * 7 % (classes + 3));
    int words = 3 + static_cast<int>(rng.below(8));
    for (int w = 0; w < words; ++w) {
      text += ' ';
      double r = rng.unit();
      if (r < own_share) {
        text += latin_word(c * own + static_cast<int>(rng.below(static_cast<std::uint64_t>(own))));
      } else if (r < own_share + 0.17) {
        text += kJapanese[rng.below(sizeof kJapanese / sizeof *kJapanese)];
      } else {
        double u = rng.unit();
        text += latin_word(static_cast<int>(u * u * u * terms) % terms);
      }
    }
    out.emplace_back(std::move(text), std::to_string(c + 1));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vk::ai;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [rows] [classes] [terms] [own]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int classes = argc > 3 ? std::atoi(argv[3]) : 20;
  const int terms = argc > 4 ? std::atoi(argv[4]) : 5000;
  const double own_share = argc > 5 ? std::atof(argv[5]) : 0.33;
  std::filesystem::create_directories(out_dir);

  auto data = make_rows(rows, classes, terms, own_share);
  auto t0 = Clock::now();
  auto tokenizer = shared_tokenizer();
  const double t_load = seconds_since(t0);
  t0 = Clock::now();
  std::vector<std::string> texts;
  std::vector<std::string> labels;
  texts.reserve(data.size());
  for (const auto& [text, label] : data) {
    texts.push_back(tokenize(*tokenizer, text));
    labels.push_back(label);
  }
  const double t_tokenize = seconds_since(t0);

  t0 = Clock::now();
  TfidfVectorizer vectorizer;
  SparseRows x = vectorizer.fit_transform(texts);
  const double t_tfidf = seconds_since(t0);

  LabelCodes codes(labels);
  std::vector<int> y;
  for (const auto& l : labels) y.push_back(codes.class_of(l));
  Split split = stratified_split(y, codes.classes());
  auto pick = [&](const std::vector<std::size_t>& idx) {
    SparseRows part(static_cast<Eigen::Index>(idx.size()), x.cols());
    std::vector<Eigen::Triplet<double>> trip;
    for (std::size_t r = 0; r < idx.size(); ++r) {
      for (SparseRows::InnerIterator it(x, static_cast<Eigen::Index>(idx[r])); it; ++it) {
        trip.emplace_back(static_cast<int>(r), static_cast<int>(it.col()), it.value());
      }
    }
    part.setFromTriplets(trip.begin(), trip.end());
    return part;
  };
  SparseRows x_train = pick(split.train), x_test = pick(split.test);
  std::vector<int> y_train;
  for (auto i : split.train) y_train.push_back(y[i]);

  t0 = Clock::now();
  FitSummary summary;
  auto model = LogisticRegression::fit(x_train, y_train, codes.classes(), {}, &summary);
  const double t_fit = seconds_since(t0);
  RowMatrix proba = model.predict_proba(x_test);

  std::printf("ours: %d rows, %d classes, %zu terms, %lld non-zeros\n", rows, codes.classes(),
              vectorizer.feature_count(), static_cast<long long>(x.nonZeros()));
  std::printf(
      "ours: dictionary load %.3f s, tokenise %.3f s, tf-idf fit %.3f s, "
      "logistic fit %.3f s (%d iterations, %d evaluations, %s)\n",
      t_load, t_tokenize, t_tfidf, t_fit, summary.iterations, summary.evaluations,
      summary.stop_reason.c_str());

  // What categorising a month of records costs per record: a predictor saved,
  // loaded as the server loads it, and applied to raw texts one at a time.
  const std::filesystem::path folder = out_dir / "predictor";
  std::filesystem::create_directories(folder);
  save_labels(folder, codes);
  save_vectorizer(folder, vectorizer);
  save_model(folder, model);
  t0 = Clock::now();
  Predictor predictor(folder, "1-20240501000000", tokenizer);
  const double t_predictor_load = seconds_since(t0);
  const std::size_t n_predict = std::min<std::size_t>(data.size(), 20000);
  t0 = Clock::now();
  double checksum = 0;
  for (std::size_t i = 0; i < n_predict; ++i) checksum += predictor.predict(data[i].first).second;
  const double t_predict = seconds_since(t0);
  std::printf("ours: predictor load %.3f s; predict %zu texts %.3f s (%.1f us each; mean p %.3f)\n",
              t_predictor_load, n_predict, t_predict, 1e6 * t_predict / n_predict,
              checksum / n_predict);

  vk::Json d = {{"texts", texts}, {"labels", labels}, {"train", split.train}, {"test", split.test}};
  std::ofstream(out_dir / "data.json") << d.dump();
  vk::Json p = vk::Json::array();
  for (Eigen::Index i = 0; i < proba.rows(); ++i) {
    p.push_back(std::vector<double>(proba.row(i).data(), proba.row(i).data() + proba.cols()));
  }
  vk::Json ours = {{"classes", codes.labels()},
                   {"terms", vectorizer.feature_count()},
                   {"tokenize_s", t_tokenize},
                   {"tfidf_s", t_tfidf},
                   {"fit_s", t_fit},
                   {"iterations", summary.iterations},
                   {"proba", p}};
  std::ofstream(out_dir / "ours.json") << ours.dump();
  return 0;
}
