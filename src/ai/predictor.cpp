#include "ai/predictor.h"

#include <charconv>

#include "ai/stored_format.h"
#include "common/files.h"

namespace vk::ai {

void save_labels(const std::filesystem::path& folder, const LabelCodes& labels) {
  write_file_atomic(folder / kLabelFile, labels.serialize());
}

void save_vectorizer(const std::filesystem::path& folder, const TfidfVectorizer& vectorizer) {
  write_file_atomic(folder / kVectorizerFile, vectorizer.serialize());
}

void save_model(const std::filesystem::path& folder, const LogisticRegression& model) {
  write_file_atomic(folder / kModelFile, model.serialize());
}

Predictor::Predictor(std::filesystem::path location, std::string name,
                     std::shared_ptr<const Tokenizer> tokenizer)
    : location_(std::move(location)), name_(std::move(name)), tokenizer_(std::move(tokenizer)) {
  labels_ = LabelCodes::deserialize(read_file(location_ / kLabelFile));
  vectorizer_ = TfidfVectorizer::deserialize(read_file(location_ / kVectorizerFile));
  model_ = std::make_unique<LogisticRegression>(
      LogisticRegression::deserialize(read_file(location_ / kModelFile)));
  if (model_->classes() != labels_.classes() ||
      model_->feature_count() != vectorizer_.feature_count()) {
    throw FormatError("predictor " + name_ + ": label.dat, vectorizer.dat and model.dat " +
                      "do not belong together");
  }
}

std::pair<std::int64_t, double> Predictor::predict(std::string_view text) const {
  SparseRows x = vectorizer_.transform({tokenize(*tokenizer_, text)});
  RowMatrix p = model_->predict_proba(x);
  int c = model_->predict(x)[0];
  const std::string& label = labels_.labels()[static_cast<std::size_t>(c)];
  std::int64_t id = 0;
  std::from_chars(label.data(), label.data() + label.size(), id);  // checked when loaded
  return {id, p(0, c)};
}

}  // namespace vk::ai
