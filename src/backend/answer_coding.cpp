#include "backend/answer_coding.h"

#include <zlib.h>

#include <cstdint>

#include "common/text.h"

namespace vk::backend {
namespace {

// zlib's default level: a 130 kB JSON list in about 2 ms, within a few
// percent of its best size.
constexpr int kGzipLevel = 6;
// 15 bits of window, plus 16 for a gzip wrapper instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kZlibMemLevel = 8;

}  // namespace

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

}  // namespace vk::backend
