// What an endpoint sees of one request: the request itself, the values of the
// route's path segments, the parsed body, and a database connection that is
// opened on first use and closed when the request ends.
// Belongs to the one thread that serves the request.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/paths.h"
#include "rest/http.h"

namespace vk::db {
class Connection;
}

namespace vk::rest {

class RequestContext {
 public:
  RequestContext(const Request& request, const AppPaths& paths,
                 std::map<std::string, std::string> path_params);
  ~RequestContext();
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;

  const Request& request() const { return request_; }
  const AppPaths& paths() const { return paths_; }

  // The value of a named path segment ("pk"); empty when the route has none.
  std::string path_param(std::string_view name) const;
  std::optional<std::string> query(std::string_view name) const {
    return request_.query_value(name);
  }

  // The body as JSON: parsed from JSON (the default when no type is given),
  // or an object of texts from a form or multipart body. An empty body is
  // an empty object. Throws ParseError or UnsupportedMediaType, and a 400 HttpError for
  // form fields that are not UTF-8.
  const Json& data();
  // The same body, moved out to an endpoint that changes it before use (a
  // copy would cost as much as the parse). Later calls of data() or
  // take_data() see an empty value.
  Json take_data();

  // The request's connection, foreign keys enforced.
  db::Connection& db();

  // "http://" + the Host header + `path_and_query`.
  std::string absolute_uri(std::string_view path_and_query) const;
  // The absolute URL of this request (path and query as sent).
  std::string request_uri() const;

 private:
  const Request& request_;
  const AppPaths& paths_;
  std::map<std::string, std::string> path_params_;
  std::optional<Json> data_;
  std::unique_ptr<db::Connection> db_;
};

}  // namespace vk::rest
