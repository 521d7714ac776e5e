// The root route map: the API under /api/ and /system/ (fixed paths before
// record routes), the dashboard's page paths, and the file folders.
#pragma once

#include "rest/route_table.h"

namespace vk::backend {

rest::RouteTable build_routes();

}  // namespace vk::backend
