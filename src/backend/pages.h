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

// Whether a frontend file (path relative to the frontend folder) carries its
// content hash in its name: it lies under chunks/ or assets/ and its name
// ends in "-" and eight characters of the hash alphabet before the extension.
bool is_content_hashed(std::string_view relative);

// Whether an If-None-Match header names `etag` (or is "*"); weak and strong
// tags compare alike.
bool etag_matches(std::string_view if_none_match, std::string_view etag);

}  // namespace vk::backend
