#include "backend/api_root.h"

#include "rest/json_writer.h"

namespace vk::backend {

rest::Response ApiRootView::get(rest::RequestContext& ctx) {
  rest::JsonWriter w;
  w.begin_object();
  for (const auto& [name, path] : collections_) w.key(name).value(ctx.absolute_uri(path));
  w.end_object();
  return rest::Response::json_text(200, w.take());
}

}  // namespace vk::backend
