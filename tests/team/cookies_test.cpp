#include "team/cookies.h"

#include <gtest/gtest.h>

namespace vk::team {
namespace {

TEST(Cookies, ValuesAreFoundByExactName) {
  EXPECT_EQ(cookie_value("csrftoken=abc; sessionid=xyz", "sessionid"), "xyz");
  EXPECT_EQ(cookie_value("xsessionid=1;sessionid=\"q\"", "sessionid"), "q");
  EXPECT_EQ(cookie_value("csrftoken=abc", "sessionid"), std::nullopt);
  EXPECT_EQ(cookie_value("", "sessionid"), std::nullopt);
}

TEST(Cookies, SessionCookiesAreHttpOnlyAndSecureWhenAsked) {
  EXPECT_EQ(set_cookie("sessionid", "v", {"/vx/", true}, true, std::chrono::seconds(60)),
            "sessionid=v; Path=/vx/; SameSite=Lax; Max-Age=60; Secure; HttpOnly");
  EXPECT_EQ(set_cookie("csrftoken", "t", {"/vx/", false}, false),
            "csrftoken=t; Path=/vx/; SameSite=Lax");
}

}  // namespace
}  // namespace vk::team
