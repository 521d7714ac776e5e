// The root route map: the API under /api/ and /system/ (fixed paths before
// record routes), the dashboard's page paths, and the file folders.
//
// The page paths are the dashboard's own list (web/src/routes.ts), which its
// build writes to templates/pages.json; the root path serves the page too.
#pragma once

#include <filesystem>

#include "rest/route_table.h"

namespace vk::backend {

// `templates_dir` holds pages.json; a missing or unreadable one leaves the
// root path the only page (and is logged).
rest::RouteTable build_routes(const std::filesystem::path& templates_dir);

}  // namespace vk::backend
