// Reading a request's body as it arrives, for every request that has one.
//
// A JSON or form body is held in memory, at most body_limit_for() its path.
// An upload (a multipart form sent to one of the upload paths) has its file
// parts written to spool files in the spool folder as they arrive, so that it
// is never held in memory; its other parts are held, together at most
// kMaxBodyBytes. A body is refused as soon as it passes its limit, whether it
// declared its length or not.
//
// Thread rule: on the connection's thread. The spool files belong to the
// request they were read into and go with it, unless an endpoint moved them.
#pragma once

#include <filesystem>
#include <optional>

#include "rest/http.h"

namespace httplib {
struct Request;
class ContentReader;
}  // namespace httplib

namespace vk::backend {

// Reads the body of `req` through `reader` into `into`: its body, or the
// fields and files of a multipart form. Answers the refusal when the body
// cannot be taken: 413 beyond its limit, 400 when it breaks off or is not a
// well-formed form. Throws FileError when a spool file cannot be written (a
// full disk); whatever was spooled is removed then.
std::optional<rest::Response> read_body(const httplib::Request& req,
                                        const httplib::ContentReader& reader,
                                        const std::filesystem::path& spool_dir,
                                        rest::Request& into);

}  // namespace vk::backend
