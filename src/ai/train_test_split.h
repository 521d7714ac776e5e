// The stratified split of learning rows into a training and a test part.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vk::ai {

// A class with a single row: it cannot be in both parts.
class SingleRowClassError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Split {
  std::vector<std::size_t> train;  // row indices, ascending
  std::vector<std::size_t> test;
};

// Splits rows of classes `y` (0..classes-1): the test part gets
// ceil(test_share * n) rows, each class about its proportional share and at
// least one row in each part; the rows of a class are chosen by a shuffle
// fixed by `seed`. Throws SingleRowClassError when a class has fewer than two
// rows, and std::runtime_error when a part would hold fewer rows than there
// are classes.
Split stratified_split(const std::vector<int>& y, int classes, double test_share = 0.3,
                       std::uint64_t seed = 42);

}  // namespace vk::ai
