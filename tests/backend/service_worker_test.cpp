// The dashboard's service worker is answered from the site's root, as a
// script the browser asks for again on every check, under a policy that
// keeps it to this server; the page's own policy lets it register.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class ServiceWorkerTest : public ApiTest {
 protected:
  ServiceWorkerTest() { resources_ = copy_resources(); }
};

TEST_F(ServiceWorkerTest, TheWorkerIsAnsweredFromTheRootAndAskedForEachTime) {
  write_text(resources_ / "frontend" / "sw.js", "self.addEventListener('fetch', () => {});\n");
  Reply r = get("/sw.js");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "self.addEventListener('fetch', () => {});\n");
  EXPECT_THAT(r.header("Content-Type").value_or(""), HasSubstr("text/javascript"));
  EXPECT_EQ(r.header("Cache-Control"), "no-cache");
  EXPECT_EQ(r.header("Content-Security-Policy"), "default-src 'self'");
  // a worker is never sent as a download or with a wider scope than its folder
  EXPECT_FALSE(r.header("Content-Disposition").has_value());
  EXPECT_FALSE(r.header("Service-Worker-Allowed").has_value());
}

TEST_F(ServiceWorkerTest, ABuildWithoutAWorkerAnswersNotFound) {
  fs::remove(resources_ / "frontend" / "sw.js");
  Reply r = get("/sw.js");
  EXPECT_EQ(r.status, 404);
  EXPECT_THAT(r.header("Content-Type").value_or(""), HasSubstr("text/html"));
}

TEST_F(ServiceWorkerTest, ThePagePolicyLetsItsOwnWorkerRegister) {
  const std::string policy = get("/dashboard").header("Content-Security-Policy").value_or("");
  // workers fall back to script-src when the policy names no worker-src
  EXPECT_THAT(policy, HasSubstr("script-src 'self'"));
  EXPECT_THAT(policy, Not(HasSubstr("worker-src")));
}

}  // namespace
}  // namespace vk::testing
