#include "ai/label_codes.h"

#include <algorithm>
#include <stdexcept>

#include "ai/stored_format.h"

namespace vk::ai {

namespace {
constexpr const char* kTag = "VK-LABELS";
constexpr int kVersion = 1;
}  // namespace

LabelCodes::LabelCodes(const std::vector<std::string>& labels) : labels_(labels) {
  // Byte order of UTF-8 is code-point order.
  std::sort(labels_.begin(), labels_.end());
  labels_.erase(std::unique(labels_.begin(), labels_.end()), labels_.end());
}

int LabelCodes::class_of(std::string_view label) const {
  auto it = std::lower_bound(labels_.begin(), labels_.end(), label);
  if (it == labels_.end() || *it != label) return -1;
  return static_cast<int>(it - labels_.begin());
}

std::vector<int> LabelCodes::encode(const std::vector<LearningRow>& rows) const {
  std::vector<int> y;
  y.reserve(rows.size());
  for (const LearningRow& r : rows) {
    int c = class_of(r.category_id);
    if (c < 0) throw std::invalid_argument("unknown label '" + r.category_id + "'");
    y.push_back(c);
  }
  return y;
}

std::string LabelCodes::serialize() const {
  std::string out;
  write_header(out, kTag, kVersion);
  out += std::to_string(labels_.size()) + "\n";
  for (const auto& l : labels_) out += l + "\n";
  return out;
}

LabelCodes LabelCodes::deserialize(std::string_view data) {
  LineReader in(data, "label.dat");
  in.expect_header(kTag, kVersion);
  std::int64_t count = in.parse_int(in.line());
  if (count < 2 || static_cast<std::uint64_t>(count) > data.size()) in.fail("bad label count");
  LabelCodes codes;
  for (std::int64_t i = 0; i < count; ++i) {
    std::string label(in.line());
    in.parse_int(label);  // every label is a category id
    if (!codes.labels_.empty() && !(codes.labels_.back() < label)) in.fail("labels out of order");
    codes.labels_.push_back(std::move(label));
  }
  in.expect_end();
  return codes;
}

std::vector<std::string> labelToNameforList(const std::vector<LearningRow>& rows,
                                            const std::vector<std::string>& labels) {
  std::vector<std::string> names;
  names.reserve(labels.size());
  for (const auto& label : labels) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const LearningRow& r) { return r.category_id == label; });
    names.push_back(it == rows.end() ? std::string() : it->name);
  }
  return names;
}

}  // namespace vk::ai
