// Which class of database use a request belongs to, from its route and
// method: the one place that decides what a request may run beside.
//
// The rule: GET, HEAD and OPTIONS read, every other method writes, and a
// writing request under /system/ (copies of tables from an uploaded file,
// initialisation, uploaded files and their history) runs alone. The routes
// that break the method rule are listed in request_class.cpp.
#pragma once

#include <string>

#include "rest/db_access.h"
#include "rest/route_table.h"

namespace vk::backend {

rest::DbAccess request_class(const rest::Route& route, const std::string& method);

}  // namespace vk::backend
