// Content codings of answers: which one a client accepts, and gzip for the
// answers built per request (lists, totals, pages). The gzip of zlib's
// default level codes a day's 130 kB list in a few milliseconds and is no
// larger than a fast brotli on such JSON; brotli is only sent where a
// precompressed copy of a file lies ready.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vk::http {

// A content coding of an answer or of a stored copy of a file.
enum class ContentCoding { kIdentity, kGzip, kBrotli };

// The Content-Encoding name of `coding` ("br", "gzip"; "" for identity).
const char* coding_name(ContentCoding coding);

// The coding to send given the request's Accept-Encoding and the codings at
// hand: the accepted coding of highest weight among them (brotli on a tie,
// being the smaller), else none. Coding names ignore case, "x-gzip" counts
// as gzip, "*" stands for every coding not named, and a weight of 0 refuses
// a coding.
ContentCoding choose_coding(std::string_view accept_encoding, bool have_brotli, bool have_gzip);

// Bodies below this size go as they are: coding them saves next to nothing.
inline constexpr std::size_t kSmallestCodedBody = 1024;

// Whether an answer of `content_type` is text worth coding (text/*, JSON,
// JavaScript, XML, SVG).
bool is_codable_type(std::string_view content_type);

// `body` with gzip's coding; nullopt when the coder fails.
std::optional<std::string> gzip_body(std::string_view body);

}  // namespace vk::http
