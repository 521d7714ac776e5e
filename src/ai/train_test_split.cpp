#include "ai/train_test_split.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vk::ai {

namespace {

// SplitMix64: a small generator whose sequence is the same on every platform
// and standard library, so a seed always picks the same rows.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound), without modulo bias.
  std::uint64_t below(std::uint64_t bound) {
    std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t v;
    do v = next();
    while (v >= limit);
    return v % bound;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

Split stratified_split(const std::vector<int>& y, int classes, double test_share,
                       std::uint64_t seed) {
  const std::size_t n = y.size();
  std::vector<std::vector<std::size_t>> members(static_cast<std::size_t>(classes));
  for (std::size_t i = 0; i < n; ++i) members[static_cast<std::size_t>(y[i])].push_back(i);
  for (int c = 0; c < classes; ++c) {
    if (members[c].size() < 2) {
      throw SingleRowClassError("class " + std::to_string(c) + " has fewer than two rows");
    }
  }
  // The product is inexact in binary; the small epsilon keeps one a hair
  // above a whole number from rounding up.
  const auto n_test = static_cast<std::size_t>(std::ceil(test_share * n - 1e-9));
  const std::size_t n_train = n - n_test;
  const auto k = static_cast<std::size_t>(classes);
  if (n_test < k || n_train < k) {
    throw std::runtime_error("the " + std::to_string(n) + " learning rows are too few for " +
                             std::to_string(classes) + " categories: the test part would hold " +
                             std::to_string(n_test) + " rows and the training part " +
                             std::to_string(n_train));
  }

  // Test rows per class: the proportional share rounded down, at least one and
  // at most all but one; the rows still missing go to the classes that fall
  // furthest below their share (the lower class number among equals), and
  // rows too many are taken from those furthest above it.
  std::vector<double> share(k);
  std::vector<std::size_t> take(k);
  std::size_t total = 0;
  for (std::size_t c = 0; c < k; ++c) {
    share[c] = static_cast<double>(n_test) * members[c].size() / static_cast<double>(n);
    take[c] = std::clamp<std::size_t>(static_cast<std::size_t>(std::floor(share[c])), 1,
                                      members[c].size() - 1);
    total += take[c];
  }
  while (total < n_test) {
    std::size_t best = k;
    for (std::size_t c = 0; c < k; ++c) {
      if (take[c] + 1 >= members[c].size()) continue;
      if (best == k || share[c] - take[c] > share[best] - take[best]) best = c;
    }
    ++take[best];
    ++total;
  }
  while (total > n_test) {
    std::size_t best = k;
    for (std::size_t c = 0; c < k; ++c) {
      if (take[c] <= 1) continue;
      if (best == k || share[c] - take[c] < share[best] - take[best]) best = c;
    }
    --take[best];
    --total;
  }

  SplitMix64 rng(seed);
  Split split;
  for (std::size_t c = 0; c < k; ++c) {
    auto& m = members[c];
    for (std::size_t i = m.size() - 1; i > 0; --i) std::swap(m[i], m[rng.below(i + 1)]);
    split.test.insert(split.test.end(), m.begin(), m.begin() + static_cast<long>(take[c]));
    split.train.insert(split.train.end(), m.begin() + static_cast<long>(take[c]), m.end());
  }
  std::sort(split.test.begin(), split.test.end());
  std::sort(split.train.begin(), split.train.end());
  return split;
}

}  // namespace vk::ai
