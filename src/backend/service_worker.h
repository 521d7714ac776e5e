// GET /sw.js: the dashboard's service worker (frontend/sw.js of the
// resource directory). It is answered from the site's root so that it may
// look after every page of the dashboard (a worker's scope is at most its
// own folder), with "no-cache" so that the browser asks for it on every
// check and a new build's worker takes over at once, and under a policy
// that lets it reach this server only.
#pragma once

#include "rest/endpoint.h"

namespace vk::backend {

class ServiceWorkerScript final : public rest::Endpoint {
 public:
  rest::Response handle(rest::RequestContext& ctx) override;
};

}  // namespace vk::backend
