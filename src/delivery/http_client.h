// A small HTTP/1.1 client with a cookie-keeping session, over libcurl.
//
// Every request of one HttpClient shares its cookie jar: cookies that answers
// set are sent again with later requests to the same site. Redirects are
// never followed (a 302 is an answer like any other) and no time-out is set
// unless set_timeout asks for one.
// curl's codes are turned into HttpTransportError here; a status of 400 or
// above is an answer, not an error.
//
// Thread rule: one HttpClient is used by one thread at a time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk::delivery {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  long status = 0;
  std::string reason;  // the reason phrase of the status line
  std::string url;     // the URL that was asked
  HttpHeaders headers;
  std::string body;

  // The first header of that name, ignoring letter case.
  std::optional<std::string> header(std::string_view name) const;
  // For an error status: "404 Client Error: Not Found for url: http://...".
  std::string error_text() const;
};

// A request that got no complete HTTP answer.
class HttpTransportError : public std::runtime_error {
 public:
  enum class Kind {
    kCannotConnect,  // no connection could be made (refused, unknown host, bad URL, ...)
    kDropped,        // the server closed or reset the connection without a full answer
    kProtocol,       // the answer was not HTTP
  };
  HttpTransportError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class HttpClient {
 public:
  HttpClient();  // throws std::runtime_error when libcurl cannot be set up
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Each throws HttpTransportError when no answer came.
  HttpResponse get(const std::string& url, const HttpHeaders& headers = {});
  // POSTs `body` as application/json. `extra_cookies` ("name=value; ...") is
  // sent with this request only, besides the jar's cookies.
  HttpResponse post_json(const std::string& url, const std::string& body,
                         const HttpHeaders& headers = {}, const std::string& extra_cookies = {});
  // POSTs without a body (Content-Length: 0).
  HttpResponse post_empty(const std::string& url, const HttpHeaders& headers = {});

  // The value of the jar's cookie `name`, whatever its site and path (the
  // last one libcurl lists when there are several).
  std::optional<std::string> cookie(std::string_view name) const;
  void clear_cookies();

  // Limits each later request to `limit` in all (zero: no limit). A request
  // that runs out of time throws HttpTransportError (kCannotConnect).
  void set_timeout(std::chrono::milliseconds limit) { timeout_ = limit; }
  // `cancelled` is asked at least about once a second while a request runs;
  // when it answers true the request is abandoned with HttpTransportError
  // (kCannotConnect). It runs on the thread of the request.
  void set_cancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

  // `value` escaped for a URL query.
  static std::string escape(std::string_view value);

 private:
  struct Request;
  HttpResponse perform(const Request& request);

  void* curl_;  // CURL*, owned
  std::chrono::milliseconds timeout_{0};
  std::function<bool()> cancelled_;
};

}  // namespace vk::delivery
