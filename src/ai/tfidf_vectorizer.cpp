#include "ai/tfidf_vectorizer.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "ai/stored_format.h"
#include "common/text.h"

namespace vk::ai {

namespace {

constexpr const char* kTag = "VK-TFIDF";
constexpr int kVersion = 1;

// The compiled term pattern, shared by all threads; match data is per call.
class TermPattern {
 public:
  TermPattern() {
    int err = 0;
    PCRE2_SIZE offset = 0;
    // Word characters by Unicode properties, on UTF-8 that may be invalid.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"(\b\w+\b)"), PCRE2_ZERO_TERMINATED,
                          PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
    if (!code_) throw std::runtime_error("cannot compile the term pattern");
    // Without JIT the interpreter still gives the same matches, only slower.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  }
  ~TermPattern() { pcre2_code_free(code_); }
  TermPattern(const TermPattern&) = delete;
  TermPattern& operator=(const TermPattern&) = delete;
  const pcre2_code* code() const { return code_; }

 private:
  pcre2_code* code_;
};

const TermPattern& term_pattern() {
  static const TermPattern pattern;
  return pattern;
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

}  // namespace

void for_each_term(std::string_view lowered, const std::function<void(std::string_view)>& on_term) {
  const pcre2_code* code = term_pattern().code();
  thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
      pcre2_match_data_create(1, nullptr));
  auto subject = reinterpret_cast<PCRE2_SPTR>(lowered.data());
  PCRE2_SIZE start = 0;
  while (start <= lowered.size()) {
    int rc = pcre2_match(code, subject, lowered.size(), start, 0, md.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return;
    if (rc < 0) throw std::runtime_error("term pattern match failed (" + std::to_string(rc) + ")");
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    if (ov[1] == ov[0]) return;  // \w+ never matches empty; guard against a loop
    on_term(lowered.substr(ov[0], ov[1] - ov[0]));
    start = ov[1];
  }
}

void TfidfVectorizer::count_terms(std::string_view text,
                                  std::vector<std::pair<int, double>>& out) const {
  out.clear();
  for_each_term(text::lower(text), [&](std::string_view term) {
    auto it = column_.find(term);
    if (it != column_.end()) out.emplace_back(it->second, 1.0);
  });
  std::sort(out.begin(), out.end());
  // Merge repeated columns into counts.
  std::size_t w = 0;
  for (std::size_t r = 0; r < out.size(); ++r) {
    if (w > 0 && out[w - 1].first == out[r].first) {
      out[w - 1].second += 1.0;
    } else {
      out[w++] = out[r];
    }
  }
  out.resize(w);
}

SparseRows TfidfVectorizer::build_rows(
    const std::vector<std::vector<std::pair<int, double>>>& counts) const {
  std::size_t nnz = 0;
  for (const auto& row : counts) nnz += row.size();
  SparseRows m(static_cast<Eigen::Index>(counts.size()), static_cast<Eigen::Index>(terms_.size()));
  m.resizeNonZeros(static_cast<Eigen::Index>(nnz));
  auto* outer = m.outerIndexPtr();
  auto* inner = m.innerIndexPtr();
  double* values = m.valuePtr();
  std::size_t k = 0;
  outer[0] = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::size_t first = k;
    double sq = 0;
    for (const auto& [col, count] : counts[i]) {
      double v = count * idf_[static_cast<std::size_t>(col)];
      inner[k] = col;
      values[k] = v;
      sq += v * v;
      ++k;
    }
    if (sq > 0) {
      double norm = std::sqrt(sq);
      for (std::size_t j = first; j < k; ++j) values[j] /= norm;
    }
    outer[i + 1] = static_cast<int>(k);
  }
  return m;
}

SparseRows TfidfVectorizer::fit_transform(const std::vector<std::string>& texts) {
  // First pass: provisional ids in order of appearance, document frequencies.
  std::unordered_map<std::string, int> provisional;
  std::vector<std::string> names;
  std::vector<std::int64_t> df;
  std::vector<std::vector<std::pair<int, double>>> counts(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto& row = counts[i];
    for_each_term(text::lower(texts[i]), [&](std::string_view term) {
      auto [it, fresh] = provisional.try_emplace(std::string(term), static_cast<int>(names.size()));
      if (fresh) {
        names.emplace_back(term);
        df.push_back(0);
      }
      row.emplace_back(it->second, 1.0);
    });
    std::sort(row.begin(), row.end());
    std::size_t w = 0;
    for (std::size_t r = 0; r < row.size(); ++r) {
      if (w > 0 && row[w - 1].first == row[r].first) {
        row[w - 1].second += 1.0;
      } else {
        row[w++] = row[r];
        ++df[static_cast<std::size_t>(row[r].first)];
      }
    }
    row.resize(w);
  }
  // Columns in code-point order: for UTF-8 that is the byte order.
  std::vector<int> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
  std::vector<int> column_of(names.size());
  terms_.clear();
  idf_.clear();
  column_.clear();
  const double n = static_cast<double>(texts.size());
  for (std::size_t c = 0; c < order.size(); ++c) {
    int id = order[c];
    column_of[static_cast<std::size_t>(id)] = static_cast<int>(c);
    idf_.push_back(std::log((1.0 + n) / (1.0 + static_cast<double>(df[id]))) + 1.0);
    column_.emplace(names[id], static_cast<int>(c));
    terms_.push_back(std::move(names[id]));
  }
  for (auto& row : counts) {
    for (auto& entry : row) entry.first = column_of[static_cast<std::size_t>(entry.first)];
    std::sort(row.begin(), row.end());
  }
  return build_rows(counts);
}

SparseRows TfidfVectorizer::transform(const std::vector<std::string>& texts) const {
  std::vector<std::vector<std::pair<int, double>>> counts(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) count_terms(texts[i], counts[i]);
  return build_rows(counts);
}

std::string TfidfVectorizer::serialize() const {
  std::string out;
  write_header(out, kTag, kVersion);
  out += std::to_string(terms_.size());
  out += '\n';
  for (std::size_t c = 0; c < terms_.size(); ++c) {
    append_double(out, idf_[c]);
    out += '\t';
    out += terms_[c];
    out += '\n';
  }
  return out;
}

TfidfVectorizer TfidfVectorizer::deserialize(std::string_view data) {
  LineReader in(data, "vectorizer.dat");
  in.expect_header(kTag, kVersion);
  std::int64_t count = in.parse_int(in.line());
  if (count < 0 || static_cast<std::uint64_t>(count) > data.size()) in.fail("bad term count");
  TfidfVectorizer v;
  v.terms_.reserve(static_cast<std::size_t>(count));
  v.idf_.reserve(static_cast<std::size_t>(count));
  for (std::int64_t c = 0; c < count; ++c) {
    std::string_view l = in.line();
    auto tab = l.find('\t');
    if (tab == std::string_view::npos || tab + 1 == l.size()) in.fail("bad term line");
    double idf = in.parse_double(l.substr(0, tab));
    std::string term(l.substr(tab + 1));
    if (!v.terms_.empty() && !(v.terms_.back() < term)) in.fail("terms out of order");
    v.column_.emplace(term, static_cast<int>(c));
    v.terms_.push_back(std::move(term));
    v.idf_.push_back(idf);
  }
  in.expect_end();
  return v;
}

}  // namespace vk::ai
