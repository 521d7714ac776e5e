#include "http/answer_writer.h"

#include <exception>
#include <typeinfo>
#include <utility>

#include "common/heap.h"
#include "common/text.h"
#include "http/content_coding.h"

namespace vk::http {
namespace {

// Bodies from this size on are not coded: coding a large body whole would
// hold it twice, and a list this long is read over loopback in no time.
constexpr std::size_t kLargeBody = 1024 * 1024;

bool has_header(const rest::Pairs& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (text::ascii_lower(k) == name) return true;
  }
  return false;
}

bool is_encoded(const rest::Response& answer) {
  for (const auto& [k, v] : answer.headers) {
    if (text::ascii_lower(k) == "content-encoding" && !v.empty() && v != "identity") return true;
  }
  return false;
}

std::string head_of(const rest::Response& answer, const rest::Pairs& default_headers,
                    const rest::Pairs& extra) {
  std::string head =
      "HTTP/1.1 " + std::to_string(answer.status) + " " + reason_phrase(answer.status) + "\r\n";
  auto add = [&head](const std::string& k, const std::string& v) {
    // A header must not break the answer's framing.
    if (k.find_first_of("\r\n:") != std::string::npos ||
        v.find_first_of("\r\n") != std::string::npos) {
      return;
    }
    head += k + ": " + v + "\r\n";
  };
  for (const auto& [k, v] : default_headers) {
    if (!has_header(answer.headers, text::ascii_lower(k))) add(k, v);
  }
  for (const auto& [k, v] : answer.headers) add(k, v);
  for (const auto& [k, v] : extra) add(k, v);
  if (!answer.content_type.empty()) add("Content-Type", answer.content_type);
  head += "Connection: close\r\n\r\n";
  return head;
}

// Statuses that never carry a body.
bool bodiless(int status) {
  return status == 204 || status == 304 || (status >= 100 && status < 200);
}

std::string chunk_size(std::size_t n) {
  char hex[32];
  const int len = std::snprintf(hex, sizeof hex, "%zx\r\n", n);
  return std::string(hex, static_cast<std::size_t>(len));
}

WrittenAnswer write_stream(rest::Response& answer, const rest::Request& request,
                           const rest::Pairs& default_headers, ByteSink& out) {
  WrittenAnswer w;
  w.status = answer.status;
  const bool head_only = request.method == "HEAD";
  rest::Pairs extra;
  if (!head_only) extra.emplace_back("Transfer-Encoding", "chunked");
  if (!out.write(head_of(answer, default_headers, extra))) return w;
  if (head_only) {
    w.whole = true;
    return w;
  }
  bool whole = false;
  try {
    whole = answer.stream([&](std::string_view piece) {
      if (piece.empty()) return true;  // an empty chunk would end the body
      std::string chunk = chunk_size(piece.size());
      chunk.append(piece);
      chunk += "\r\n";
      if (!out.write(chunk)) return false;
      w.body_bytes += piece.size();
      return true;
    });
  } catch (const std::exception& e) {
    w.stream_failure = std::string(typeid(e).name()) + ": " + e.what();
    whole = false;
  }
  // Whatever the producer held (a connection, its rows) goes before the
  // heap is trimmed.
  answer.stream = nullptr;
  if (whole) whole = out.write("0\r\n\r\n");
  heap::release_free_memory();
  w.whole = whole;
  return w;
}

}  // namespace

const char* reason_phrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 507:
      return "Insufficient Storage";
    default:
      return status >= 500 ? "Server Error" : status >= 400 ? "Client Error" : "OK";
  }
}

WrittenAnswer write_answer(rest::Response answer, const rest::Request& request,
                           const rest::Pairs& default_headers, ByteSink& out) {
  if (answer.stream) return write_stream(answer, request, default_headers, out);
  WrittenAnswer w;
  w.status = answer.status;
  w.body_bytes = answer.body.size();
  rest::Pairs extra;
  if (!is_encoded(answer) && answer.body.size() >= kSmallestCodedBody &&
      answer.body.size() < kLargeBody && is_codable_type(answer.content_type)) {
    extra.emplace_back("Vary", "Accept-Encoding");
    const auto accepted = request.header("Accept-Encoding").value_or("");
    if (choose_coding(accepted, false, true) == ContentCoding::kGzip) {
      if (auto coded = gzip_body(answer.body)) {
        extra.emplace_back("Content-Encoding", "gzip");
        answer.body = std::move(*coded);
      }
    }
  }
  if (!bodiless(answer.status)) {
    extra.emplace_back("Content-Length", std::to_string(answer.body.size()));
  }
  std::string bytes = head_of(answer, default_headers, extra);
  const bool send_body = request.method != "HEAD" && !bodiless(answer.status);
  const bool large = answer.body.size() >= kLargeBody;
  if (send_body && !large) bytes += answer.body;
  w.whole = out.write(bytes);
  if (send_body && large) {
    if (w.whole) w.whole = out.write(answer.body);
    std::string().swap(answer.body);
    heap::release_free_memory();
  }
  return w;
}

}  // namespace vk::http
