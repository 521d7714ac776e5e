#include "http/content_coding.h"

#include <zlib.h>

#include <cctype>
#include <charconv>
#include <cstdint>

#include "common/text.h"

namespace vk::http {
namespace {

// zlib's default level: a 130 kB JSON list in about 2 ms, within a few
// percent of its best size.
constexpr int kGzipLevel = 6;
// 15 bits of window, plus 16 for a gzip wrapper instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibMemLevel = 8;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The weight of one Accept-Encoding element's parameters ("q=0.5"); 1 when
// absent, nothing when malformed.
std::optional<double> weight_of(std::string_view params) {
  double q = 1.0;
  while (!params.empty()) {
    const size_t semi = params.find(';');
    std::string_view p = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (p.size() < 2 || std::tolower(static_cast<unsigned char>(p[0])) != 'q' || p[1] != '=') {
      continue;
    }
    std::string_view v = trim(p.substr(2));
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), q);
    if (ec != std::errc() || end != v.data() + v.size() || q < 0 || q > 1) return std::nullopt;
  }
  return q;
}

}  // namespace

const char* coding_name(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::kBrotli:
      return "br";
    case ContentCoding::kGzip:
      return "gzip";
    case ContentCoding::kIdentity:
      break;
  }
  return "";
}

ContentCoding choose_coding(std::string_view accept_encoding, bool have_brotli, bool have_gzip) {
  std::optional<double> br, gzip, any;
  while (!accept_encoding.empty()) {
    const size_t comma = accept_encoding.find(',');
    std::string_view element = accept_encoding.substr(0, comma);
    accept_encoding =
        comma == std::string_view::npos ? std::string_view() : accept_encoding.substr(comma + 1);
    const size_t semi = element.find(';');
    const std::string name = text::ascii_lower(std::string(trim(element.substr(0, semi))));
    const auto q = weight_of(semi == std::string_view::npos ? "" : element.substr(semi + 1));
    if (!q) continue;
    if (name == "br") br = q;
    if (name == "gzip" || name == "x-gzip") gzip = q;
    if (name == "*") any = q;
  }
  const double q_br = have_brotli ? br.value_or(any.value_or(0)) : 0;
  const double q_gzip = have_gzip ? gzip.value_or(any.value_or(0)) : 0;
  if (q_br > 0 && q_br >= q_gzip) return ContentCoding::kBrotli;
  if (q_gzip > 0) return ContentCoding::kGzip;
  return ContentCoding::kIdentity;
}

bool is_codable_type(std::string_view content_type) {
  const std::string type = text::ascii_lower(content_type.substr(0, content_type.find(';')));
  return type.starts_with("text/") || type == "application/json" ||
         type == "application/javascript" || type == "application/xml" || type == "image/svg+xml" ||
         type.ends_with("+json") || type.ends_with("+xml");
}

std::optional<std::string> gzip_body(std::string_view body) {
  // zlib counts in 32 bits; bodies this large are streamed, never coded whole
  if (body.size() > UINT32_MAX / 2) return std::nullopt;
  z_stream z{};
  if (deflateInit2(&z, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kZlibMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&z, body.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const size_t size = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace vk::http
