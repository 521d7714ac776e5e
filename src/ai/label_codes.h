// Label codes: the categories of a predictor as classifier classes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai/learning_rows.h"

namespace vk::ai {

class LabelCodes {
 public:
  LabelCodes() = default;
  // The distinct labels sorted as texts in code-point order ("10" before "9").
  explicit LabelCodes(const std::vector<std::string>& labels);

  const std::vector<std::string>& labels() const { return labels_; }
  int classes() const { return static_cast<int>(labels_.size()); }
  // The class number of `label`, or -1 when it is not one of the labels.
  int class_of(std::string_view label) const;
  // The class numbers of the rows' category ids (each must be a label).
  std::vector<int> encode(const std::vector<LearningRow>& rows) const;

  std::string serialize() const;
  // Throws FormatError.
  static LabelCodes deserialize(std::string_view data);

 private:
  std::vector<std::string> labels_;
};

// For each label in order, the name of the first row with that category id
// (empty when no row has it).
std::vector<std::string> labelToNameforList(const std::vector<LearningRow>& rows,
                                            const std::vector<std::string>& labels);

}  // namespace vk::ai
