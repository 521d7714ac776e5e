#include "ai/word_recomender.h"

#include <algorithm>
#include <unordered_map>

#include "common/text.h"

namespace vk::ai {

namespace {

bool is_noun(std::string_view feature) { return feature.rfind("名詞", 0) == 0; }

}  // namespace

std::vector<std::string> candidate_nouns(const Tokenizer& tokenizer, std::string_view text) {
  std::string filtered(text);
  for (char& c : filtered) {
    if (c == '[' || c == ']' || c == '(' || c == ')') c = ' ';
  }
  std::vector<std::string> nouns;
  bool in_run = false;  // the last morpheme was a noun that a next noun may extend
  for (const Morpheme& m : tokenizer.analyse(filtered)) {
    if (!is_noun(m.feature)) {
      in_run = false;
      continue;
    }
    if (in_run && !m.blank_before) {
      nouns.back() += m.surface;
    } else {
      nouns.push_back(m.surface);
    }
    in_run = true;
  }
  return nouns;
}

std::vector<WordCount> WordRecomender::createRecomendations(std::int64_t limitation) const {
  std::vector<WordCount> counts;  // in the order first counted
  std::unordered_map<std::string, size_t> index;
  for (const RegisteredPair& pair : category_.activities) {
    for (const std::string& noun : candidate_nouns(tokenizer_, pair.app + " " + pair.title)) {
      if (text::count_chars(noun) <= 1) break;
      auto [it, fresh] = index.try_emplace(noun, counts.size());
      if (fresh) counts.push_back({noun, 0});
      ++counts[it->second].count;
    }
  }
  std::stable_sort(counts.begin(), counts.end(),
                   [](const WordCount& a, const WordCount& b) { return a.count > b.count; });
  const auto& keys = category_.key_words;
  std::vector<WordCount> out;
  for (WordCount& wc : counts) {
    if (limitation <= 0 || static_cast<std::int64_t>(out.size()) >= limitation) break;
    if (wc.count <= 1) break;  // sorted: every later word is counted once
    if (std::find(keys.begin(), keys.end(), wc.word) != keys.end()) continue;
    out.push_back(std::move(wc));
  }
  return out;
}

}  // namespace vk::ai
