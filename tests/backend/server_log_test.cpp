// The server log: one line per request at a level by status, and a reason
// line for every client or server error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "backend/api_test_support.h"
#include "common/logging.h"

namespace vk::testing {
namespace {

// A line of `log` matching `pattern` (ECMAScript syntax).
::testing::AssertionResult HasLine(const std::string& log, const std::string& pattern) {
  if (std::regex_search(log, std::regex("(^|\n)" + pattern + "\n"))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no line matches " << pattern << " in\n" << log;
}

class ServerLogTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    log::setup_server_logging(paths().logs_dir());
  }
  void TearDown() override {
    ApiTest::TearDown();
    log::shutdown_files();
  }
  // Everything the server wrote, once it has stopped.
  std::string finished_log() {
    stop_server();
    return read_text(paths().logs_dir() / "server.log");
  }
};

TEST_F(ServerLogTest, WritesOneLinePerRequestAndTheReasonOfEachFailure) {
  Reply ok = get("/api/");
  ASSERT_EQ(ok.status, 200);
  ASSERT_EQ(get("/nowhere/").status, 404);
  ASSERT_EQ(get("/api/Activity/bulk/").status, 405);
  ASSERT_EQ(get("/api/Activity/time_period/").status, 500);
  const std::string log = finished_log();

  // Time, logger:line, level, message.
  const std::string at = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - server[.a-z]*:\d+ - )";
  EXPECT_TRUE(
      HasLine(log, at + R"(INFO - "GET /api/ HTTP/1\.1" 200 )" + std::to_string(ok.body.size())));
  EXPECT_TRUE(HasLine(log, at + R"(WARNING - "GET /nowhere/ HTTP/1\.1" 404 \d+)"));
  EXPECT_TRUE(HasLine(log, at + "WARNING - Not Found: /nowhere/"));
  EXPECT_TRUE(HasLine(log, at + R"(WARNING - "GET /api/Activity/bulk/ HTTP/1\.1" 405 \d+)"));
  EXPECT_TRUE(HasLine(log, at + "WARNING - Method Not Allowed: /api/Activity/bulk/"));
  EXPECT_TRUE(HasLine(log, at + R"(ERROR - "GET /api/Activity/time_period/ HTTP/1\.1" 500 \d+)"));
  EXPECT_TRUE(HasLine(log, at + "ERROR - Internal Server Error: /api/Activity/time_period/"));

  const std::regex request_line(R"( HTTP/1\.1" \d{3} \d+\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), request_line),
                          std::sregex_iterator()),
            4);
}

}  // namespace
}  // namespace vk::testing
