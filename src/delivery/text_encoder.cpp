#include "delivery/text_encoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "common/text.h"

namespace vk::delivery {
namespace {

iconv_t open_converter(const std::string& encoding) {
  std::vector<std::string> names{encoding};
  std::string dashed = encoding, underscored = encoding;
  std::replace(dashed.begin(), dashed.end(), '_', '-');
  std::replace(underscored.begin(), underscored.end(), '-', '_');
  names.push_back(dashed);
  names.push_back(underscored);
  for (const auto& name : names) {
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  throw std::invalid_argument("unknown text encoding: " + encoding);
}

}  // namespace

TextEncoder::TextEncoder(const std::string& encoding) : cd_(open_converter(encoding)) {}

TextEncoder::~TextEncoder() { iconv_close(static_cast<iconv_t>(cd_)); }

std::string TextEncoder::encode(std::string_view utf8) {
  auto cd = static_cast<iconv_t>(cd_);
  std::string out(utf8.size() * 2 + 16, '\0');
  size_t used = 0;
  // Runs iconv over `in` (null: flush the shift state), growing `out` as needed.
  // Answers false when it stopped at a character it could not convert.
  auto convert = [&](std::string_view* in) {
    for (;;) {
      char* in_ptr = in ? const_cast<char*>(in->data()) : nullptr;
      size_t in_left = in ? in->size() : 0;
      char* out_ptr = out.data() + used;
      size_t out_left = out.size() - used;
      size_t rc = iconv(cd, in ? &in_ptr : nullptr, in ? &in_left : nullptr, &out_ptr, &out_left);
      used = out.size() - out_left;
      if (in) *in = in->substr(in->size() - in_left);
      if (rc != static_cast<size_t>(-1)) return true;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      return false;  // EILSEQ or EINVAL: at a character it cannot take
    }
  };
  std::string_view rest = utf8;
  while (!convert(&rest)) {
    // A character the encoding lacks is skipped whole; a byte that is not
    // UTF-8 alone.
    rest.remove_prefix(std::max<size_t>(1, text::utf8_sequence_length(rest)));
    std::string_view mark = "?";
    convert(&mark);
    ++replaced_;
  }
  convert(nullptr);
  out.resize(used);
  return out;
}

}  // namespace vk::delivery
