#include "backend/http_request.h"

#include <httplib.h>

#include <utility>

namespace vk::backend {

rest::Request to_request(httplib::Request& req) {
  rest::Request r;
  r.method = req.method;
  r.set_target(req.target.empty() ? req.path : req.target);
  for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
  r.body = std::move(req.body);
  req.body = std::string();
  r.multipart = req.is_multipart_form_data();
  for (auto& [name, part] : req.files) {
    if (part.filename.empty()) {
      r.form_fields.emplace_back(name, std::move(part.content));
    } else {
      r.files.push_back(rest::UploadedFile{name, std::move(part.filename),
                                           std::move(part.content_type), std::move(part.content),
                                           nullptr});
    }
  }
  req.files.clear();
  return r;
}

}  // namespace vk::backend
