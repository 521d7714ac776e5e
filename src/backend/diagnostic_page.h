// The non-JSON pages of unmatched paths and unexpected failures.
#pragma once

#include <string>
#include <vector>

#include "rest/http.h"
#include "rest/route_table.h"

namespace vk::backend {

// 404: names the path and lists the routes that were tried.
rest::Response not_found_page(const rest::Request& request, const rest::RouteTable& routes);
// 500: names the failure.
rest::Response server_error_page(const rest::Request& request, const std::string& failure);
// 400 for a request from a host that is not this machine.
rest::Response bad_request_page(const std::string& reason);

std::string html_escape(const std::string& s);

}  // namespace vk::backend
