#include "delivery/http_client.h"

#include <curl/curl.h>
#include <strings.h>

#include <mutex>

#include "common/text.h"

namespace vk::delivery {
namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* p) { return static_cast<CURL*>(p); }

size_t on_body(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* r = static_cast<HttpResponse*>(user);
  std::string_view line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line: an interim answer (100 Continue) ends here.
    r->headers.clear();
    r->reason.clear();
    auto sp1 = line.find(' ');
    if (sp1 != std::string_view::npos) {
      auto sp2 = line.find(' ', sp1 + 1);
      if (sp2 != std::string_view::npos)
        r->reason = std::string(text::trim_ascii(line.substr(sp2 + 1)));
    }
    return size * n;
  }
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    r->headers.emplace_back(std::string(text::trim_ascii(line.substr(0, colon))),
                            std::string(text::trim_ascii(line.substr(colon + 1))));
  }
  return size * n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& cancelled = *static_cast<const std::function<bool()>*>(user);
  return cancelled() ? 1 : 0;
}

HttpTransportError::Kind classify(CURLcode code) {
  using Kind = HttpTransportError::Kind;
  switch (code) {
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return Kind::kDropped;
    case CURLE_UNSUPPORTED_PROTOCOL:  // also an HTTP/0.9 answer, which is not allowed
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return Kind::kProtocol;
    default:
      return Kind::kCannotConnect;
  }
}

// Frees a curl_slist on every path out.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

struct HttpClient::Request {
  enum class Method { kGet, kPost } method = Method::kGet;
  std::string url;
  const HttpHeaders* headers = nullptr;
  const std::string* body = nullptr;  // POST only
  const std::string* content_type = nullptr;
  std::string extra_cookies;
};

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  }
  return std::nullopt;
}

std::string HttpResponse::error_text() const {
  const char* kind = status >= 500 ? "Server Error" : "Client Error";
  return std::to_string(status) + " " + kind + ": " + reason + " for url: " + url;
}

HttpClient::HttpClient() {
  global_init();
  curl_ = curl_easy_init();
  if (!curl_) throw std::runtime_error("libcurl could not create a session");
  curl_easy_setopt(handle(curl_), CURLOPT_COOKIEFILE, "");  // the in-memory cookie engine
}

HttpClient::~HttpClient() { curl_easy_cleanup(handle(curl_)); }

HttpResponse HttpClient::perform(const Request& req) {
  CURL* c = handle(curl_);
  // Reset keeps the cookies and the open connections; the options are set anew.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  if (timeout_.count() > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
  }
  if (cancelled_) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &cancelled_);
  }

  HeaderList headers;
  if (req.method == Request::Method::kPost) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body->size()));
    headers.add("Expect:");
    // "Content-Type:" alone keeps curl from sending its form type with an empty body.
    headers.add(req.content_type ? "Content-Type: " + *req.content_type : "Content-Type:");
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  if (req.headers) {
    for (const auto& [k, v] : *req.headers) headers.add(k + ": " + v);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
  if (!req.extra_cookies.empty()) curl_easy_setopt(c, CURLOPT_COOKIE, req.extra_cookies.c_str());

  HttpResponse response;
  response.url = req.url;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &response);
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  CURLcode code = curl_easy_perform(c);
  // The buffers above die with this call: detach them from the handle.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_COOKIE, nullptr);
  if (code != CURLE_OK) {
    std::string message = error[0] ? error : curl_easy_strerror(code);
    throw HttpTransportError(classify(code), message + " (url: " + req.url + ")");
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

HttpResponse HttpClient::get(const std::string& url, const HttpHeaders& headers) {
  Request r;
  r.url = url;
  r.headers = &headers;
  return perform(r);
}

HttpResponse HttpClient::post_json(const std::string& url, const std::string& body,
                                   const HttpHeaders& headers, const std::string& extra_cookies) {
  static const std::string kJson = "application/json";
  Request r;
  r.method = Request::Method::kPost;
  r.url = url;
  r.headers = &headers;
  r.body = &body;
  r.content_type = &kJson;
  r.extra_cookies = extra_cookies;
  return perform(r);
}

HttpResponse HttpClient::post_empty(const std::string& url, const HttpHeaders& headers) {
  static const std::string kEmpty;
  Request r;
  r.method = Request::Method::kPost;
  r.url = url;
  r.headers = &headers;
  r.body = &kEmpty;
  return perform(r);
}

std::optional<std::string> HttpClient::cookie(std::string_view name) const {
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(handle(curl_), CURLINFO_COOKIELIST, &list) != CURLE_OK) return std::nullopt;
  std::optional<std::string> found;
  for (curl_slist* p = list; p; p = p->next) {
    // Netscape format: domain, subdomains, path, secure, expiry, name, value.
    std::string_view line(p->data);
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() >= 7 && fields[5] == name) found = std::string(fields[6]);
  }
  curl_slist_free_all(list);
  return found;
}

void HttpClient::clear_cookies() { curl_easy_setopt(handle(curl_), CURLOPT_COOKIELIST, "ALL"); }

std::string HttpClient::escape(std::string_view value) {
  global_init();
  char* e = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

}  // namespace vk::delivery
