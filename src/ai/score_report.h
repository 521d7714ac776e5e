// The per-class precision/recall/F1 report of a test part.
#pragma once

#include <string>
#include <vector>

namespace vk::ai {

// The report of true classes `actual` against `predicted` (both 0..K-1, one
// entry per test row), one line per class named by `names` (K of them):
//
//                precision    recall  f1-score   support
//   <blank line>
//   <name>            0.50      1.00      0.67         1     one per class
//   <blank line>
//       accuracy                           0.60         5
//      macro avg       0.50      0.56      0.49         5
//   weighted avg       0.70      0.60      0.61         5
//
// The first column is as wide as the longest name, at least 12 characters,
// right-aligned and followed by a blank; each number column is 9 wide,
// right-aligned, after one blank. Ratios with a zero denominator are 0. Every
// line ends with a line break. Throws std::runtime_error unless every class
// occurs among the actual or the predicted classes.
std::string score_report(const std::vector<int>& actual, const std::vector<int>& predicted,
                         const std::vector<std::string>& names);

}  // namespace vk::ai
