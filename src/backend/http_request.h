// The request an endpoint sees, made from the one the HTTP library read.
#pragma once

#include "rest/http.h"

namespace httplib {
struct Request;
}

namespace vk::backend {

// Takes the method, the target (split into path and decoded query), the
// headers, and whatever body and multipart fields and files the library read
// into `req` (the server reads bodies itself, as they arrive: body_reader.h).
// The body and the parts are moved, not copied. `req` keeps its method,
// target and headers (the library still reads them to write the answer and
// the log line); its body and parts are left empty.
rest::Request to_request(httplib::Request& req);

}  // namespace vk::backend
