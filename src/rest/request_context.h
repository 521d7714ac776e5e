// What an endpoint sees of one request: the request itself, the values of the
// route's path segments, the parsed body, and a database connection that is
// opened on first use and closed when the request ends.
//
// The connection follows the request's DbAccess: for kRead and
// kReadThenWrite it is opened inside one read transaction (every read of the
// request sees the same committed state) and refuses to write; for kWrite and
// kExclusive it is a plain connection whose writes the endpoint groups in its
// own transactions, the caller holding the writer lock for the whole request.
// Belongs to the one thread that serves the request.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/json.h"
#include "common/paths.h"
#include "rest/db_access.h"
#include "rest/http.h"

namespace vk::db {
class Connection;
}

namespace vk::rest {

class RequestContext {
 public:
  // `writer` is the lock that kReadThenWrite takes in lock_for_write(); it
  // must outlive the context. The default suits a caller that runs one
  // request at a time.
  RequestContext(const Request& request, const AppPaths& paths,
                 std::map<std::string, std::string> path_params, DbAccess access = DbAccess::kWrite,
                 std::mutex* writer = nullptr);
  ~RequestContext();
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;

  const Request& request() const { return request_; }
  const AppPaths& paths() const { return paths_; }
  // The clock the server reads the time from (the system's unless a server
  // was given another); it must outlive the context.
  const Clock& clock() const { return *clock_; }
  void set_clock(const Clock& clock) { clock_ = &clock; }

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

  // The request's connection, foreign keys enforced (see above for the
  // transaction it is in).
  db::Connection& db();
  DbAccess access() const { return access_; }

  // kReadThenWrite: ends the read transaction, so that a long computation
  // does not hold back the folding of the write-ahead log; later reads see
  // the latest state, one statement at a time. No effect otherwise.
  void release_snapshot();
  // Makes db() writable for what follows, holding what writing needs until
  // the answer is dropped: kReadThenWrite ends its snapshot and takes the
  // writer lock (the write then sees every write committed before it); kWrite
  // and kExclusive hold it already and get an empty lock. Throws
  // std::logic_error for kRead.
  std::unique_lock<std::mutex> lock_for_write();

  // "http://" + the Host header + `path_and_query`.
  std::string absolute_uri(std::string_view path_and_query) const;
  // The absolute URL of this request (path and query as sent).
  std::string request_uri() const;

 private:
  const Request& request_;
  const AppPaths& paths_;
  std::map<std::string, std::string> path_params_;
  std::optional<Json> data_;
  const DbAccess access_;
  std::mutex* const writer_;
  bool writing_;  // db() may write
  std::unique_ptr<db::Connection> db_;
  bool in_snapshot_ = false;  // db_ is inside the read transaction
  const Clock* clock_ = &system_clock();
};

}  // namespace vk::rest
