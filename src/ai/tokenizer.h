// Japanese morphological analysis over MeCab with the IPADIC dictionary.
//
// A Tokenizer owns one loaded dictionary (slow to load: ~5 ms and several MB)
// and may be used from several threads at once: each analysis works on a
// lattice of its own. The process shares one through shared_tokenizer().
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
}  // namespace MeCab

namespace vk::ai {

// One morpheme as the analyser reports it.
struct Morpheme {
  std::string surface;
  // The part-of-speech text, comma-separated; its first field is the main
  // part of speech ("名詞", "助詞", ...).
  std::string feature;
  // True when blanks stood between this morpheme and the one before it: the
  // analyser skips blanks instead of reporting them as tokens.
  bool blank_before = false;

  // The first comma-separated field of `feature`.
  std::string_view main_pos() const;
};

class TokenizerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Tokenizer {
 public:
  // Loads the dictionary. `mecab_args` are MeCab's own options; empty means
  // the IPADIC UTF-8 dictionary of the system. Throws TokenizerError with
  // MeCab's message when the dictionary cannot be loaded.
  explicit Tokenizer(const std::string& mecab_args = {});
  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The morphemes of `text` in order (beginning and end markers left out).
  // Any bytes are accepted; the empty text gives no morphemes.
  std::vector<Morpheme> analyse(std::string_view text) const;

 private:
  std::unique_ptr<MeCab::Model> model_;
  std::unique_ptr<MeCab::Tagger> tagger_;
};

// The process's tokenizer, created on the first call under a lock; later
// calls answer the same object. Throws TokenizerError when creation fails
// (a later call tries again).
std::shared_ptr<const Tokenizer> shared_tokenizer();

// The feature words of `text` joined by single blanks: the surface of every
// morpheme whose main part of speech is not a particle (助詞), an auxiliary
// verb (助動詞) or a symbol (記号).
std::string tokenize(const Tokenizer& tokenizer, std::string_view text);

}  // namespace vk::ai
