// Keyword candidates for a category: the frequent nouns of the texts of its
// registered application/title pairs that are not yet its keywords.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/tokenizer.h"

namespace vk::ai {

// The nouns of `text` as keyword candidates see them: the characters
// [ ] ( ) are read as blanks, each run of adjacent noun morphemes (a blank
// between two morphemes ends the run) becomes one noun, and only nouns
// (main part of speech "名詞") are answered, in order.
std::vector<std::string> candidate_nouns(const Tokenizer& tokenizer, std::string_view text);

// One registered pair of the category.
struct RegisteredPair {
  std::string app;
  std::string title;
};

// The category as the candidates need it: its pairs in ascending id, and the
// words of all its keywords, positive and negative.
struct CategoryWords {
  std::vector<RegisteredPair> activities;
  std::vector<std::string> key_words;
};

struct WordCount {
  std::string word;
  std::int64_t count = 0;
};

class WordRecomender {
 public:
  // `tokenizer` must outlive the recommender.
  WordRecomender(const Tokenizer& tokenizer, CategoryWords category)
      : tokenizer_(tokenizer), category_(std::move(category)) {}

  // The words counted more than once over the pair texts ("app title"), most
  // frequent first (equal counts in the order first met), the category's
  // keywords left out, at most `limitation` of them (none when it is zero or
  // negative). A pair's counting stops at its first noun of fewer than two
  // characters.
  std::vector<WordCount> createRecomendations(std::int64_t limitation = 50) const;

 private:
  const Tokenizer& tokenizer_;
  CategoryWords category_;
};

}  // namespace vk::ai
