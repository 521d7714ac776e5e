// The dashboard page and the two file folders (/static/ and /media/).
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace vk::backend
