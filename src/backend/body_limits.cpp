#include "backend/body_limits.h"

#include <httplib.h>

#include <charconv>
#include <string>

#include "rest/errors.h"

namespace vk::backend {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

bool is_upload_path(std::string_view path) {
  return path == "/api/Activity/file_upload/" || path == "/system/dbupload/" ||
         starts_with(path, "/system/UpdateHistory/");
}

std::size_t body_limit_for(std::string_view path) {
  return is_upload_path(path) ? kMaxUploadBytes : kMaxBodyBytes;
}

rest::Response too_large(std::size_t limit) {
  rest::PayloadTooLarge refused(mib(limit));
  return *rest::answer_for(refused);
}

std::optional<rest::Response> refuse_oversized_body(std::string_view path, std::size_t size) {
  const std::size_t limit = body_limit_for(path);
  if (size <= limit) return std::nullopt;
  return too_large(limit);
}

bool refuse_declared_oversized_body(const httplib::Request& req, httplib::Response& res) {
  if (!req.has_header("Content-Length")) return false;
  const std::string declared = req.get_header_value("Content-Length");
  std::size_t size = 0;
  auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), size);
  // A length too large to hold is too large to accept; one that is not a
  // number is left to the server library, which refuses it.
  if (ec == std::errc::result_out_of_range) {
    size = static_cast<std::size_t>(-1);
  } else if (ec != std::errc() || end != declared.data() + declared.size()) {
    return false;
  }
  auto refusal = refuse_oversized_body(req.path, size);
  if (!refusal) return false;
  res.status = refusal->status;
  res.set_content(refusal->body, refusal->content_type.c_str());
  return true;
}

}  // namespace vk::backend
