// Turns UTF-8 text into another text encoding, through iconv.
//
// A character the target encoding cannot represent, and a byte that is not
// part of valid UTF-8, each become one "?" (in the target encoding), so a row
// of text is never lost for one odd character. Each encode() ends in the
// encoding's initial shift state.
// Thread rule: one thread at a time.
#pragma once

#include <string>
#include <string_view>

namespace vk::delivery {

class TextEncoder {
 public:
  // `encoding` is an encoding name such as "utf-8", "cp932", "shift_jis" or
  // "euc-jp" (letter case, "-" and "_" do not matter). Throws
  // std::invalid_argument for an encoding iconv does not know.
  explicit TextEncoder(const std::string& encoding);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  std::string encode(std::string_view utf8);
  // How many characters were replaced by "?" so far.
  long replaced() const { return replaced_; }

 private:
  void* cd_;  // iconv_t, owned
  long replaced_ = 0;
};

}  // namespace vk::delivery
