// An endpoint: one small class per path, created afresh for each request, so
// per-request state may live in its members.
#pragma once

#include "rest/http.h"
#include "rest/request_context.h"

namespace vk::rest {

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  virtual Response handle(RequestContext& ctx) = 0;
};

// An endpoint with one operation per method; methods it does not override
// answer 405.
class ApiView : public Endpoint {
 public:
  Response handle(RequestContext& ctx) final;

 protected:
  virtual Response get(RequestContext& ctx);
  virtual Response post(RequestContext& ctx);
  virtual Response put(RequestContext& ctx);
  virtual Response patch(RequestContext& ctx);
  virtual Response del(RequestContext& ctx);
};

}  // namespace vk::rest
