#include "delivery/http_session.h"

#include "common/json.h"
#include "common/logging.h"

namespace vk::delivery {
namespace {

constexpr const char* kCsrfCookie = "csrftoken";
constexpr const char* kCsrfHeader = "X-CSRFToken";

}  // namespace

HttpSession::HttpSession(std::string post_url, std::string user_name, std::string password,
                         bool multi)
    : post_url_(std::move(post_url)),
      user_name_(std::move(user_name)),
      password_(std::move(password)),
      multi_(multi) {
  if (multi_) getSession();
}

bool HttpSession::getSession() {
  auto log = log::get_logger("awatch.session");
  has_session_ = false;
  std::string header_token;
  std::string cookie_token;
  try {
    HttpClient fresh;
    auto r = fresh.get(post_url_ + "account/csrf/");
    auto token = r.header(kCsrfHeader);
    if (!token) {
      log->error("log-in failed: the answer of {} ({}) carries no {} header", r.url, r.status,
                 kCsrfHeader);
      return false;
    }
    header_token = *token;
    cookie_token = fresh.cookie(kCsrfCookie).value_or("");
  } catch (const HttpTransportError& e) {
    log->error("*ConnectionError*");
    log->error("{}", e.what());
    return false;
  }

  Json body = Json::object();
  body["username"] = user_name_;
  body["password"] = password_;
  try {
    // A new session: cookies of an earlier one must not travel with the log-in.
    client_.clear_cookies();
    std::string cookies = cookie_token.empty() ? "" : std::string(kCsrfCookie) + "=" + cookie_token;
    auto r = client_.post_json(post_url_ + "account/api-login/", dump_compact(body),
                               {{kCsrfHeader, header_token}, {"Referer", post_url_}}, cookies);
    log->info("log-in to {}: {}", post_url_, r.status);
  } catch (const HttpTransportError& e) {
    log->error("*ConnectionError*");
    log->error("{}", e.what());
    return false;
  }
  if (auto fresh_token = client_.cookie(kCsrfCookie)) {
    csrf_cookie_ = *fresh_token;
  } else {
    log->warn("the log-in answer set no {} cookie; keeping the token of the first step",
              kCsrfCookie);
    csrf_cookie_ = header_token;
  }
  has_session_ = true;
  return true;
}

void HttpSession::close() {
  if (!multi_ || !has_session_) return;
  try {
    auto r = client_.post_empty(post_url_ + "account/api-logout/", post_headers());
    log::get_logger("awatch.session")->info("log-out from {}: {}", post_url_, r.status);
  } catch (const HttpTransportError& e) {
    log::get_logger("awatch.session")->error("log-out failed: {}", e.what());
  }
  has_session_ = false;
}

HttpHeaders HttpSession::post_headers() const {
  if (!multi_) return {};
  return {{kCsrfHeader, csrf_cookie_}, {"Referer", post_url_}};
}

}  // namespace vk::delivery
