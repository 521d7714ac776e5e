// COMPOUND_TEXT, the ISO 2022 form in which older X11 clients store window
// names (WM_NAME), read as UTF-8 without a connection to an X server.
//
// Read: the initial state (ASCII in GL, the right half of ISO 8859-1 in GR);
// designations of 94- and 96-character sets to GL (ESC ( F) and GR
// (ESC ) F, ESC - F), of 94x94 sets (ESC $ ( F, ESC $ ) F, and the short
// ESC $ A/B/@): ASCII, JIS X 0201 (Roman and katakana), the right halves of
// ISO 8859-1..16 and TIS-620, JIS X 0208 (1978 and 1983), JIS X 0212,
// GB 2312 and KS C 5601; extended segments (ESC % / 0..4 M L name STX
// bytes) of the common multi-byte and 8-bit sets named in them; UTF-8
// segments (ESC % G ... ESC % @); directions (CSI 1 ], CSI 2 ], CSI ]),
// which are dropped. NUL separates the items of a text list: each item
// starts in the initial state and the items are joined.
//
// Whatever cannot be read (an unknown set or escape, a broken or truncated
// sequence, a character the set lacks, a control other than tab and line
// feed) becomes U+FFFD, and the rest of the text is still read. The answer is
// always valid UTF-8 with no control characters but tab and line feed.
//
// Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vk::probes {

struct DecodedText {
  std::string utf8;
  // False when anything was replaced by U+FFFD.
  bool clean = true;
};

DecodedText compound_text_to_utf8(std::string_view compound_text);

}  // namespace vk::probes
