#include "backend/service_worker.h"

#include "backend/pages.h"
#include "common/files.h"

namespace vk::backend {

rest::Response ServiceWorkerScript::handle(rest::RequestContext& ctx) {
  const auto file = file_inside(ctx.paths().frontend_dir(), "sw.js");
  if (!file) {
    return rest::Response::html(404,
                                "<!DOCTYPE html><html><body><h1>Page not found (404)</h1>"
                                "<p>/sw.js does not exist.</p></body></html>\n");
  }
  rest::Response r;
  r.status = 200;
  r.content_type = "text/javascript; charset=utf-8";
  r.body = read_file(*file);
  r.headers.emplace_back("Cache-Control", "no-cache");
  r.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
  return r;
}

}  // namespace vk::backend
