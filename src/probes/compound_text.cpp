#include "probes/compound_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"

namespace vk::probes {
namespace {

constexpr char ESC = 0x1B;
constexpr unsigned char CSI = 0x9B;
constexpr char STX = 0x02;
constexpr char32_t kReplacement = 0xFFFD;

// How the characters of a designated set become Unicode: a few small sets
// by rule, the rest by the C library's converter from the set's usual 8-bit
// encoding (the EUC forms, whose bytes are the GR form of the set).
enum class Kind { kAscii, kJisRoman, kKatakana, kLatin1, kConverted, kUnknown };

struct Charset {
  Kind kind = Kind::kAscii;
  std::size_t width = 1;           // bytes per character
  bool ninety_six = false;         // 96 characters: 0x20 and 0x7F (as GR, 0xA0, 0xFF) too
  const char* encoding = nullptr;  // kConverted: the converter's name
  unsigned char prefix = 0;        // kConverted: a byte before each character
};

constexpr Charset kAsciiSet{Kind::kAscii};
constexpr Charset kLatin1Right{Kind::kLatin1, 1, true};

// ESC ( F and ESC ) F.
Charset set94(char f) {
  switch (f) {
    case 'B':
      return kAsciiSet;
    case 'J':
      return {Kind::kJisRoman};
    case 'I':
      return {Kind::kKatakana};
    default:
      return {Kind::kUnknown};
  }
}

// ESC - F: the right halves of the ISO 8859 parts (by their registered final
// bytes) and of TIS-620.
Charset set96(char f) {
  static constexpr std::pair<char, const char*> kSets[] = {
      {'B', "ISO-8859-2"},  {'C', "ISO-8859-3"},  {'D', "ISO-8859-4"},  {'L', "ISO-8859-5"},
      {'G', "ISO-8859-6"},  {'F', "ISO-8859-7"},  {'H', "ISO-8859-8"},  {'M', "ISO-8859-9"},
      {'V', "ISO-8859-10"}, {'T', "TIS-620"},     {'Y', "ISO-8859-13"}, {'_', "ISO-8859-14"},
      {'b', "ISO-8859-15"}, {'f', "ISO-8859-16"},
  };
  if (f == 'A') return kLatin1Right;
  for (const auto& [final_byte, name] : kSets) {
    if (final_byte == f) return {Kind::kConverted, 1, true, name};
  }
  return {Kind::kUnknown, 1, true};
}

// ESC $ ( F, ESC $ ) F and the short ESC $ F.
Charset set94x94(char f) {
  switch (f) {
    case '@':  // JIS C 6226-1978, read as its successor
    case 'B':
      return {Kind::kConverted, 2, false, "EUC-JP"};
    case 'A':
      return {Kind::kConverted, 2, false, "EUC-CN"};
    case 'C':
      return {Kind::kConverted, 2, false, "EUC-KR"};
    case 'D':
      return {Kind::kConverted, 2, false, "EUC-JP", 0x8F};
    default:
      return {Kind::kUnknown, 2};
  }
}

// The sets an extended segment may name, by their X font registry and
// encoding, and the converter that reads them.
const char* extended_segment_encoding(std::string_view name) {
  static constexpr std::pair<std::string_view, const char*> kNames[] = {
      {"iso8859-1", "ISO-8859-1"},
      {"iso8859-2", "ISO-8859-2"},
      {"iso8859-3", "ISO-8859-3"},
      {"iso8859-4", "ISO-8859-4"},
      {"iso8859-5", "ISO-8859-5"},
      {"iso8859-6", "ISO-8859-6"},
      {"iso8859-7", "ISO-8859-7"},
      {"iso8859-8", "ISO-8859-8"},
      {"iso8859-9", "ISO-8859-9"},
      {"iso8859-10", "ISO-8859-10"},
      {"iso8859-11", "ISO-8859-11"},
      {"iso8859-13", "ISO-8859-13"},
      {"iso8859-14", "ISO-8859-14"},
      {"iso8859-15", "ISO-8859-15"},
      {"iso8859-16", "ISO-8859-16"},
      {"koi8-r", "KOI8-R"},
      {"koi8-u", "KOI8-U"},
      {"tis620-0", "TIS-620"},
      {"big5-0", "BIG5"},
      {"big5hkscs-0", "BIG5-HKSCS"},
      {"gbk-0", "GBK"},
      {"gb18030-0", "GB18030"},
      {"microsoft-cp1251", "CP1251"},
      {"microsoft-cp1255", "CP1255"},
      {"microsoft-cp1256", "CP1256"},
  };
  const std::string lower = text::ascii_lower(name);
  for (const auto& [known, encoding] : kNames) {
    if (known == lower) return encoding;
  }
  return nullptr;
}

void append_code_point(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The converters to UTF-8 one text needs, each opened once.
class Converters {
 public:
  Converters() = default;
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
  ~Converters() {
    for (auto& [name, cd] : open_) {
      if (cd != kNone) iconv_close(cd);
    }
  }

  // kNone when the C library has no such converter.
  iconv_t get(const char* encoding) {
    for (auto& [name, cd] : open_) {
      if (name == encoding) return cd;
    }
    open_.emplace_back(encoding, iconv_open("UTF-8", encoding));
    return open_.back().second;
  }

  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

 private:
  std::vector<std::pair<std::string, iconv_t>> open_;
};

class Decoder {
 public:
  explicit Decoder(std::string_view in) : in_(in) {}

  DecodedText run() {
    while (pos_ < in_.size()) {
      const auto c = static_cast<unsigned char>(in_[pos_]);
      if (c == 0) {
        // The next item of a list starts afresh.
        gl_ = kAsciiSet;
        gr_ = kLatin1Right;
        ++pos_;
      } else if (c == '\t' || c == '\n' || c == ' ') {
        out_.utf8.push_back(static_cast<char>(c));
        ++pos_;
      } else if (c == ESC) {
        escape();
      } else if (c == CSI) {
        control_sequence();
      } else if (c >= 0x21 && c <= 0x7E) {
        character(gl_, false);
      } else if (c >= 0xA0) {
        character(gr_, true);
      } else {
        bad();  // another control character
        ++pos_;
      }
    }
    return std::move(out_);
  }

 private:
  void bad() {
    append_code_point(out_.utf8, kReplacement);
    out_.clean = false;
  }

  static bool is_control(char32_t cp) {
    return (cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp < 0xA0);
  }

  void append(char32_t cp) {
    if (is_control(cp)) {
      bad();
    } else {
      append_code_point(out_.utf8, cp);
    }
  }

  // UTF-8 from a converter or a UTF-8 segment: invalid bytes and control
  // characters become U+FFFD.
  void append_utf8(std::string_view s) {
    while (!s.empty()) {
      const std::size_t n = text::utf8_sequence_length(s);
      if (n == 0) {
        bad();
        s.remove_prefix(1);
        continue;
      }
      const auto lead = static_cast<unsigned char>(s[0]);
      const bool control = (n == 1 && is_control(lead)) ||
                           (n == 2 && lead == 0xC2 && static_cast<unsigned char>(s[1]) < 0xA0);
      if (control) {
        bad();
      } else {
        out_.utf8.append(s.substr(0, n));
      }
      s.remove_prefix(n);
    }
  }

  // Converts `bytes` with the C library's converter for `encoding`; each
  // byte it cannot read becomes U+FFFD, as does a sequence cut short at the
  // end.
  void convert(const char* encoding, std::string_view bytes) {
    iconv_t cd = converters_.get(encoding);
    if (cd == Converters::kNone) {
      bad();
      return;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes);
    char* src = in.data();
    std::size_t left = in.size();
    char buffer[256];
    while (left > 0) {
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
      append_utf8(std::string_view(buffer, static_cast<std::size_t>(dst - buffer)));
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      bad();
      if (errno != EILSEQ) break;  // EINVAL: cut short at the end
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }

  // One character of `set` at pos_, in GR when `right`.
  void character(const Charset& set, bool right) {
    if (pos_ + set.width > in_.size()) {  // cut short
      bad();
      pos_ = in_.size();
      return;
    }
    std::string bytes;
    for (std::size_t i = 0; i < set.width; ++i) {
      const auto b = static_cast<unsigned char>(in_[pos_ + i]);
      const unsigned low = b & 0x7F;
      const bool same_half = right ? b >= 0x80 : b < 0x80;
      const bool in_set = set.ninety_six ? low >= 0x20 : (low >= 0x21 && low <= 0x7E);
      if (!same_half || !in_set) {
        bad();
        ++pos_;  // the next byte is read again on its own
        return;
      }
      bytes.push_back(static_cast<char>(low));
    }
    pos_ += set.width;
    const auto low = static_cast<unsigned char>(bytes[0]);
    switch (set.kind) {
      case Kind::kAscii:
        append(low);
        break;
      case Kind::kJisRoman:
        append(low == 0x5C ? 0xA5 : low == 0x7E ? 0x203E : low);
        break;
      case Kind::kKatakana:
        if (low <= 0x5F) {
          append(0xFF61 + (low - 0x21));
        } else {
          bad();
        }
        break;
      case Kind::kLatin1:
        append(low | 0x80);
        break;
      case Kind::kConverted: {
        std::string encoded;
        if (set.prefix != 0) encoded.push_back(static_cast<char>(set.prefix));
        for (char b : bytes) encoded.push_back(static_cast<char>(b | 0x80));
        // One character: read whole, or one U+FFFD.
        const std::size_t mark = out_.utf8.size();
        const bool clean_before = out_.clean;
        out_.clean = true;
        convert(set.encoding, encoded);
        if (!out_.clean) {
          out_.utf8.resize(mark);
          bad();
        }
        out_.clean = out_.clean && clean_before;
        break;
      }
      case Kind::kUnknown:
        bad();
        break;
    }
  }

  // An escape sequence at pos_: ESC, intermediate bytes, a final byte.
  void escape() {
    std::size_t j = pos_ + 1;
    while (j < in_.size() && in_[j] >= 0x20 && in_[j] <= 0x2F) ++j;
    if (j >= in_.size()) {  // cut short
      bad();
      pos_ = in_.size();
      return;
    }
    const char f = in_[j];
    if (f < 0x30 || f > 0x7E) {  // broken: the bytes after ESC are read as text
      bad();
      pos_ = j;
      return;
    }
    const std::string_view inter = in_.substr(pos_ + 1, j - pos_ - 1);
    pos_ = j + 1;
    if (inter == "(") {
      gl_ = set94(f);
    } else if (inter == ")") {
      gr_ = set94(f);
    } else if (inter == "-") {
      gr_ = set96(f);
    } else if (inter == "$(" || (inter == "$" && (f == '@' || f == 'A' || f == 'B'))) {
      gl_ = set94x94(f);
    } else if (inter == "$)") {
      gr_ = set94x94(f);
    } else if (inter == "%" && f == 'G') {
      utf8_segment();
    } else if (inter == "%/" && f >= '0' && f <= '4') {
      extended_segment();
    } else {
      bad();  // a sequence of another profile of ISO 2022
    }
  }

  // After ESC % G: UTF-8 up to ESC % @ or the end.
  void utf8_segment() {
    const std::size_t end = in_.find("\x1b%@", pos_);
    append_utf8(
        in_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_));
    pos_ = end == std::string_view::npos ? in_.size() : end + 3;
  }

  // After ESC % / F: two length bytes M L, then (M-128)*128 + (L-128) bytes
  // holding the set's name, STX and the text.
  void extended_segment() {
    if (pos_ + 2 > in_.size()) {
      bad();
      pos_ = in_.size();
      return;
    }
    const auto m = static_cast<unsigned char>(in_[pos_]);
    const auto l = static_cast<unsigned char>(in_[pos_ + 1]);
    if (m < 0x80 || l < 0x80) {  // broken: read on as text
      bad();
      return;
    }
    pos_ += 2;
    const std::size_t length = (static_cast<std::size_t>(m - 0x80) << 7) + (l - 0x80);
    if (pos_ + length > in_.size()) {  // cut short
      bad();
      pos_ = in_.size();
      return;
    }
    const std::string_view segment = in_.substr(pos_, length);
    pos_ += length;
    const std::size_t stx = segment.find(STX);
    const char* encoding =
        stx == std::string_view::npos ? nullptr : extended_segment_encoding(segment.substr(0, stx));
    if (encoding == nullptr) {
      bad();
      return;
    }
    convert(encoding, segment.substr(stx + 1));
  }

  // CSI at pos_: parameter bytes, intermediate bytes, a final byte. Only the
  // directions are known; they are dropped.
  void control_sequence() {
    std::size_t j = pos_ + 1;
    while (j < in_.size() && in_[j] >= 0x30 && in_[j] <= 0x3F) ++j;
    const std::string_view params = in_.substr(pos_ + 1, j - pos_ - 1);
    const std::size_t inter_start = j;
    while (j < in_.size() && in_[j] >= 0x20 && in_[j] <= 0x2F) ++j;
    if (j >= in_.size()) {
      bad();
      pos_ = in_.size();
      return;
    }
    const char f = in_[j];
    if (f < 0x40 || f > 0x7E) {
      bad();
      pos_ = j;
      return;
    }
    pos_ = j + 1;
    const bool direction =
        f == ']' && inter_start == j && (params.empty() || params == "1" || params == "2");
    if (!direction) bad();
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  Charset gl_ = kAsciiSet;
  Charset gr_ = kLatin1Right;
  Converters converters_;
  DecodedText out_;
};

}  // namespace

DecodedText compound_text_to_utf8(std::string_view compound_text) {
  return Decoder(compound_text).run();
}

}  // namespace vk::probes
