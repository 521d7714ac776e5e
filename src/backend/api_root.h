// The API roots: GET /api/ and GET /system/ list their record collections as
// absolute URLs built from the request's Host header.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rest/endpoint.h"

namespace vk::backend {

class ApiRootView : public rest::ApiView {
 public:
  // (name, path) pairs in answer order.
  explicit ApiRootView(std::vector<std::pair<std::string, std::string>> collections)
      : collections_(std::move(collections)) {}

 protected:
  rest::Response get(rest::RequestContext& ctx) override;

 private:
  std::vector<std::pair<std::string, std::string>> collections_;
};

}  // namespace vk::backend
