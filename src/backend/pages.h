// The dashboard page and the two file folders (/static/ and /media/).
//
// The dashboard's files are answered for a browser that keeps them: a file
// whose name carries its content hash (chunks/ and assets/ of the frontend
// folder, named <name>-<hash>.<ext> by the dashboard's build) may be kept for
// a year without asking again; the page and every other file must be asked
// for again each time and answer 304 when the browser's copy (by ETag) is
// current. A frontend file with a compressed copy beside it (<file>.br,
// <file>.gz) is sent as that copy when the request accepts its coding.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "rest/endpoint.h"

namespace vk::backend {

// GET on a page path: the dashboard's index.html.
class DashboardPage final : public rest::Endpoint {
 public:
  rest::Response handle(rest::RequestContext& ctx) override;
};

// GET /static/<path> from the frontend folder.
class StaticFiles final : public rest::Endpoint {
 public:
  rest::Response handle(rest::RequestContext& ctx) override;
};

// GET /media/<path> from the media folder.
class MediaFiles final : public rest::Endpoint {
 public:
  rest::Response handle(rest::RequestContext& ctx) override;
};

// The file `relative` inside `root`, or nothing when it is missing, a folder,
// or lies outside `root` ("..", absolute paths, links leading out).
std::optional<std::filesystem::path> file_inside(const std::filesystem::path& root,
                                                 const std::string& relative);

// The content type of a file by its extension.
std::string content_type_for(const std::filesystem::path& file);

// A content coding of a stored copy of a file.
enum class ContentCoding { kIdentity, kGzip, kBrotli };

// The Content-Encoding name of `coding` ("br", "gzip"; "" for identity).
const char* coding_name(ContentCoding coding);

// The coding to send given the request's Accept-Encoding and the copies at
// hand: the accepted coding of highest weight among the copies (brotli on a
// tie, being the smaller), else the file as it is. Coding names ignore case,
// "x-gzip" counts as gzip, "*" stands for every coding not named, and a
// weight of 0 refuses a coding.
ContentCoding choose_coding(std::string_view accept_encoding, bool have_brotli, bool have_gzip);

// Whether a frontend file (path relative to the frontend folder) carries its
// content hash in its name: it lies under chunks/ or assets/ and its name
// ends in "-" and eight characters of the hash alphabet before the extension.
bool is_content_hashed(std::string_view relative);

// Whether an If-None-Match header names `etag` (or is "*"); weak and strong
// tags compare alike.
bool etag_matches(std::string_view if_none_match, std::string_view etag);

}  // namespace vk::backend
