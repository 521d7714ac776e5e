// A trained predictor loaded from its folder: label codes, TF-IDF vectoriser
// and logistic regression, applied to the text of one activity.
//
// A Predictor never changes after loading; predict() may be called from
// several threads at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ai/label_codes.h"
#include "ai/logistic_regression.h"
#include "ai/tfidf_vectorizer.h"
#include "ai/tokenizer.h"

namespace vk::ai {

// The files of a predictor folder.
inline constexpr const char* kLabelFile = "label.dat";
inline constexpr const char* kVectorizerFile = "vectorizer.dat";
inline constexpr const char* kModelFile = "model.dat";
inline constexpr const char* kLearningDataFile = "large_data.csv";

// Writes the three pieces into `folder` (which must exist). Throws FileError.
void save_labels(const std::filesystem::path& folder, const LabelCodes& labels);
void save_vectorizer(const std::filesystem::path& folder, const TfidfVectorizer& vectorizer);
void save_model(const std::filesystem::path& folder, const LogisticRegression& model);

class Predictor {
 public:
  // Reads label.dat, vectorizer.dat and model.dat from `location`. Throws
  // FileError for a missing or unreadable file and FormatError for a file of
  // another format or pieces that do not fit together.
  Predictor(std::filesystem::path location, std::string name,
            std::shared_ptr<const Tokenizer> tokenizer);

  const std::string& get_name() const { return name_; }
  const std::filesystem::path& location() const { return location_; }
  const LabelCodes& labels() const { return labels_; }

  // The category id of the most likely class of `text` and its probability.
  // Never fails for any text; a text without vocabulary terms is decided by
  // the intercepts alone.
  std::pair<std::int64_t, double> predict(std::string_view text) const;

 private:
  std::filesystem::path location_;
  std::string name_;
  std::shared_ptr<const Tokenizer> tokenizer_;
  LabelCodes labels_;
  TfidfVectorizer vectorizer_;
  std::unique_ptr<LogisticRegression> model_;
};

}  // namespace vk::ai
