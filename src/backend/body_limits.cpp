#include "backend/body_limits.h"

#include <algorithm>
#include <string>

namespace vk::backend {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool is_upload_path(std::string_view path) {
  return path == "/api/Activity/file_upload/" || path == "/system/dbupload/" ||
         starts_with(path, "/system/UpdateHistory/");
}

std::size_t body_limit_for(std::string_view path) {
  return is_upload_path(path) ? kMaxUploadBytes : kMaxBodyBytes;
}

rest::Response too_large(std::size_t limit) { return http::too_large(limit); }

std::optional<rest::Response> refuse_oversized_body(std::string_view path, std::size_t size) {
  const std::size_t limit = body_limit_for(path);
  if (size <= limit) return std::nullopt;
  return too_large(limit);
}

http::BodyPlan body_plan_for(std::string_view path, const std::filesystem::path& spool_dir) {
  http::BodyPlan plan;
  plan.limit = body_limit_for(path);
  plan.memory_limit = std::min(plan.limit, kMaxBodyBytes);
  if (is_upload_path(path)) plan.spool_dir = spool_dir;
  return plan;
}

}  // namespace vk::backend
