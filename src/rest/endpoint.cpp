#include "rest/endpoint.h"

#include "rest/errors.h"

namespace vk::rest {

Response ApiView::handle(RequestContext& ctx) {
  const std::string& m = ctx.request().method;
  if (m == "GET" || m == "HEAD") return get(ctx);
  if (m == "POST") return post(ctx);
  if (m == "PUT") return put(ctx);
  if (m == "PATCH") return patch(ctx);
  if (m == "DELETE") return del(ctx);
  throw MethodNotAllowed(m);
}

Response ApiView::get(RequestContext& ctx) { throw MethodNotAllowed(ctx.request().method); }
Response ApiView::post(RequestContext& ctx) { throw MethodNotAllowed(ctx.request().method); }
Response ApiView::put(RequestContext& ctx) { throw MethodNotAllowed(ctx.request().method); }
Response ApiView::patch(RequestContext& ctx) { throw MethodNotAllowed(ctx.request().method); }
Response ApiView::del(RequestContext& ctx) { throw MethodNotAllowed(ctx.request().method); }

}  // namespace vk::rest
