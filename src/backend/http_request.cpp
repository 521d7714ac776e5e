#include "backend/http_request.h"

#include <httplib.h>

#include <utility>

#include "rest/url.h"

namespace vk::backend {

rest::Request to_request(httplib::Request& req) {
  rest::Request r;
  r.method = req.method;
  const std::string& target = req.target.empty() ? req.path : req.target;
  auto q = target.find('?');
  r.raw_path = target.substr(0, q);
  if (q != std::string::npos) r.query_string = target.substr(q + 1);
  r.path = rest::percent_decode(r.raw_path, false).value_or(r.raw_path);
  r.query = rest::parse_query(r.query_string);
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
