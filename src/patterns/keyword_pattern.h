// The keyword pattern of a category (and of a privacy rule) and the regular
// expressions it compiles to (PCRE2, UTF and Unicode properties, JIT when
// available).
//
// Each word becomes an alternative: its NFC form, or "NFC|NFD" when the two
// differ, so that composed and decomposed writing match alike. Words keep
// their pattern meaning (they are not escaped). The pattern
//   ^(?!.*(negative words)).*(positive words).*$
// matches a text that holds no negative word and, when there are positive
// words, at least one of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk::patterns {

std::string to_nfc(std::string_view text);
std::string to_nfd(std::string_view text);

// One word as an alternative.
std::string appendCCString(std::string_view word);
// "(?!.*(w1|w2))", or "" without words.
std::string getNegativeRegex(const std::vector<std::string>& words);
// ".*(w1|w2)", or "" without words.
std::string getPositiveRegex(const std::vector<std::string>& words);
// The whole pattern; none when there are no words at all.
std::optional<std::string> getRegex(const std::vector<std::string>& positive_words,
                                    const std::vector<std::string>& negative_words);

// How a match ended.
enum class Match {
  kYes,
  kNo,
  // The matcher gave up at its limits: the pattern backtracks without end
  // on this text (a pattern such as "(a+)+$"). Each caller decides which
  // side is safe.
  kTooCostly,
};

// A compiled pattern, matched case-sensitively; "." does not match a line
// break. Each match stops at kMatchLimit steps of the matcher (of the JIT
// code as of the interpreter) and kDepthLimit of backtracking depth, so that
// no pattern holds a thread for more than milliseconds on any text. Not
// thread-safe (it owns its match data).
class Regex {
 public:
  // Throws std::runtime_error with the compiler's message for an invalid pattern.
  explicit Regex(const std::string& pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  static constexpr unsigned kMatchLimit = 1'000'000;
  static constexpr unsigned kDepthLimit = 10'000;

  // Whether the pattern matches `text` (anchors in the pattern decide how
  // much of it must match). Invalid UTF-8 in the text does not match there.
  Match match(std::string_view text) const;
  // match() is kYes; a match given up at the limits is no match.
  bool matches(std::string_view text) const { return match(text) == Match::kYes; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vk::patterns
