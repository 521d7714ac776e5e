// How large a request body may be. Uploads of database and activity files
// may be large; every other body is JSON or a small form, and a body far
// beyond what any client sends is refused before it is read (413) instead of
// being held in memory.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <filesystem>

#include "http/request_reader.h"
#include "rest/http.h"

namespace vk::backend {

// A body of records, settings or user definitions. A bulk post of the most
// records allowed at once, at a typical size of each, takes a few MiB.
inline constexpr std::size_t kMaxBodyBytes = 16u << 20;
// A database or activity file sent to one of the upload endpoints, form
// included. Its file parts are written to disk as they arrive;
// its other parts are held in memory, together at most kMaxBodyBytes.
inline constexpr std::size_t kMaxUploadBytes = 512u << 20;

// The largest body allowed for a request to `path` (decoded, as routed).
std::size_t body_limit_for(std::string_view path);

// True for the paths of the upload endpoints, whose files are not held in
// memory.
bool is_upload_path(std::string_view path);

// The 413 answer for a body beyond `limit` bytes.
rest::Response too_large(std::size_t limit);

// The 413 answer for a body of `size` bytes sent to `path`, or nothing when
// the body is allowed.
std::optional<rest::Response> refuse_oversized_body(std::string_view path, std::size_t size);

// How the server takes the body of a request to `path`: within its limit,
// the files of an upload spooled to `spool_dir` as they arrive.
http::BodyPlan body_plan_for(std::string_view path, const std::filesystem::path& spool_dir);

}  // namespace vk::backend
