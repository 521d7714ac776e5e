// TF-IDF features of texts.
//
// Terms are the maximal runs of Unicode word characters (letters, digits and
// the underscore; one-character terms included) of the lower-cased text.
// A text's vector holds, per vocabulary term, its raw count times the term's
// smoothed idf, ln((1 + n) / (1 + df)) + 1, and is then divided by its
// Euclidean length (an all-zero vector stays zero). Columns follow the terms
// in code-point order. A fitted vectoriser never changes; transform() may be
// called from several threads at once.
#pragma once

#include <Eigen/SparseCore>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vk::ai {

// One row per text; row-major so that a row is one contiguous run.
using SparseRows = Eigen::SparseMatrix<double, Eigen::RowMajor>;

// Calls `on_term` for each term of `lowered` (already lower-cased), in order.
// Invalid UTF-8 never forms part of a term.
void for_each_term(std::string_view lowered, const std::function<void(std::string_view)>& on_term);

class TfidfVectorizer {
 public:
  // Learns the vocabulary and the idf values from `texts` and answers their
  // vectors.
  SparseRows fit_transform(const std::vector<std::string>& texts);
  // The vectors of `texts`; terms outside the vocabulary are ignored.
  SparseRows transform(const std::vector<std::string>& texts) const;

  // The number of columns F.
  std::size_t feature_count() const { return terms_.size(); }
  // The terms in column order, and the idf of each column.
  const std::vector<std::string>& terms() const { return terms_; }
  const std::vector<double>& idf() const { return idf_; }

  // The stored form, and reading it back (throws FormatError).
  std::string serialize() const;
  static TfidfVectorizer deserialize(std::string_view data);

 private:
  // Counts of the vocabulary terms of one text, as (column, count) in column order.
  void count_terms(std::string_view text, std::vector<std::pair<int, double>>& out) const;
  SparseRows build_rows(const std::vector<std::vector<std::pair<int, double>>>& counts) const;

  std::vector<std::string> terms_;
  std::vector<double> idf_;
  // Looks terms up without copying them.
  struct TermHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, TermHash, std::equal_to<>> column_;
};

}  // namespace vk::ai
