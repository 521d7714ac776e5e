// Which body sizes each path accepts.
#include "backend/body_limits.h"

#include <gtest/gtest.h>

namespace vk::backend {
namespace {

TEST(BodyLimits, UploadsMayBeLargerThanAnyOtherBody) {
  struct Case {
    const char* path;
    std::size_t limit;
  } cases[] = {
      {"/api/Activity/", kMaxBodyBytes},
      {"/api/Activity/bulk/", kMaxBodyBytes},
      {"/api/Activity/DaemonSettings/1/", kMaxBodyBytes},
      {"/system/tbmigrate/", kMaxBodyBytes},
      {"/api/Activity/file_upload/", kMaxUploadBytes},
      {"/system/dbupload/", kMaxUploadBytes},
      {"/system/UpdateHistory/", kMaxUploadBytes},
      {"/system/UpdateHistory/3/", kMaxUploadBytes},
      {"/api/Activity/file_upload", kMaxBodyBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(body_limit_for(c.path), c.limit);
    EXPECT_FALSE(refuse_oversized_body(c.path, c.limit));
    auto refused = refuse_oversized_body(c.path, c.limit + 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(refused->content_type, "application/json");
  }
}

}  // namespace
}  // namespace vk::backend
