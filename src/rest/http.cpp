#include "rest/http.h"

#include <strings.h>

#include "rest/url.h"

namespace vk::rest {

void Request::set_target(std::string_view target) {
  const auto q = target.find('?');
  raw_path = std::string(target.substr(0, q));
  query_string = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
  path = percent_decode(raw_path, false).value_or(raw_path);
  query = parse_query(query_string);
}

std::string Request::slashed_target() const {
  std::string to = raw_path + "/";
  if (!query_string.empty()) to += "?" + query_string;
  return to;
}

std::optional<std::string> Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  }
  return std::nullopt;
}

std::optional<std::string> Request::query_value(std::string_view name) const {
  std::optional<std::string> found;
  for (const auto& [k, v] : query) {
    if (k == name) found = v;
  }
  return found;
}

Response Response::json(int status, const Json& body) {
  return json_text(status, dump_compact(body));
}

Response Response::json_text(int status, std::string body) {
  Response r;
  r.status = status;
  r.content_type = "application/json";
  r.body = std::move(body);
  return r;
}

Response Response::json_stream(int status, BodyProducer producer) {
  Response r;
  r.status = status;
  r.content_type = "application/json";
  r.stream = std::move(producer);
  return r;
}

Response Response::no_content() {
  Response r;
  r.status = 204;
  return r;
}

Response Response::html(int status, std::string body) {
  Response r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  r.body = std::move(body);
  return r;
}

Response Response::redirect(int status, std::string location) {
  Response r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

}  // namespace vk::rest
