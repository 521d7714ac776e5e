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

#include "rest/http.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vk::backend {

// A body of records, settings or user definitions. A bulk post of the most
// records allowed at once, at a typical size of each, takes a few MiB.
inline constexpr std::size_t kMaxBodyBytes = 16u << 20;
// A database or activity file sent to one of the upload endpoints, form
// included. Its file parts are written to disk as they arrive (body_reader.h);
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

// For the server library's pre-routing hook: answers 413 into `res` and
// returns true when the declared Content-Length is beyond the limit of the
// request's path, before any of the body is read. Bodies without a length
// are refused as soon as they pass the limit (body_reader.h).
bool refuse_declared_oversized_body(const httplib::Request& req, httplib::Response& res);

}  // namespace vk::backend
