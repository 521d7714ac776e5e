// Cookies of the collecting server's protocol: reading the Cookie header and
// writing Set-Cookie values.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vk::team {

inline constexpr const char* kSessionCookie = "sessionid";
inline constexpr const char* kCsrfCookie = "csrftoken";
inline constexpr const char* kCsrfHeader = "X-CSRFToken";

// The value of cookie `name` in a Cookie header ("a=1; b=2").
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

struct CookieRules {
  std::string path;  // the server's base path
  bool secure = true;
};

// A Set-Cookie value: SameSite=Lax, the path, Secure when asked, HttpOnly
// when `http_only`, and Max-Age when `max_age` is given (0 deletes).
std::string set_cookie(const std::string& name, const std::string& value, const CookieRules& rules,
                       bool http_only, std::optional<std::chrono::seconds> max_age = std::nullopt);

}  // namespace vk::team
