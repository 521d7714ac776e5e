#include "common/logging.h"

#include <gtest/gtest.h>

#include <date/date.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <regex>

#include "common/midnight_file_sink.h"
#include "testing/temp_dir.h"

namespace vk::log {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

// Days of the injected calendar are UTC days, so record times pin them.
sys_days utc_day(system_clock::time_point t) { return floor<days>(t); }

system_clock::time_point at(int y, unsigned m, unsigned d, int hh = 12) {
  return date::sys_days{date::year{y} / m / d} + hours{hh};
}

class MidnightFileSinkTest : public ::testing::Test {
 protected:
  void write(MidnightFileSink& sink, system_clock::time_point t, const std::string& text) {
    spdlog::details::log_msg msg(spdlog::source_loc{}, "VeKaro", spdlog::level::info, text);
    msg.time = t;
    sink.log(msg);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::unique_ptr<MidnightFileSink> make_sink() {
    auto sink = std::make_unique<MidnightFileSink>(dir_ / "daemon.log", 7, utc_day);
    sink->set_pattern("%v");
    return sink;
  }
  testing::TempDir dir_;
};

TEST_F(MidnightFileSinkTest, RotatesAtTheFirstRecordOfANewDayUnderThePreviousDate) {
  auto sink = make_sink();
  write(*sink, at(2024, 5, 1, 9), "first");
  write(*sink, at(2024, 5, 1, 23), "second");
  EXPECT_EQ(files(), std::vector<std::string>{"daemon.log"});
  write(*sink, at(2024, 5, 3, 0), "third");
  EXPECT_EQ(files(), (std::vector<std::string>{"daemon.log", "daemon.log.2024-05-01"}));
  EXPECT_EQ(testing::read_text(dir_ / "daemon.log.2024-05-01"), "first\nsecond\n");
  EXPECT_EQ(testing::read_text(dir_ / "daemon.log"), "third\n");
}

TEST_F(MidnightFileSinkTest, KeepsTheSevenNewestRotatedFiles) {
  auto sink = make_sink();
  for (unsigned d = 1; d <= 10; ++d) write(*sink, at(2024, 5, d), "day");
  auto names = files();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names.front(), "daemon.log");
  EXPECT_EQ(names[1], "daemon.log.2024-05-03");
  EXPECT_EQ(names.back(), "daemon.log.2024-05-09");
}

TEST_F(MidnightFileSinkTest, AnExistingFileRotatesUnderTheDayItWasLastWritten) {
  testing::write_text(dir_ / "daemon.log", "old\n");
  fs::last_write_time(dir_ / "daemon.log", file_clock::from_sys(at(2024, 4, 20)));
  auto sink = make_sink();
  write(*sink, at(2024, 5, 1), "new");
  EXPECT_EQ(testing::read_text(dir_ / "daemon.log.2024-04-20"), "old\n");
  EXPECT_EQ(testing::read_text(dir_ / "daemon.log"), "new\n");
}

TEST(Logging, LineFormatsOfBothLogs) {
  testing::TempDir dir;
  auto root = setup_logger(dir.path());
  auto again = setup_logger(dir.path());
  EXPECT_EQ(root, again);
  root->info("------Ve-Karo start-----");
  get_logger("bootstrap.GetServerPort")->warn("ポート");
  setup_server_logging(dir.path());
  SPDLOG_LOGGER_ERROR(server_logger("server.request"), "Not Found: {}", "/x/");
  server_logger("server")->debug("dropped");
  shutdown_files();

  auto daemon = testing::read_text(dir / "daemon.log");
  std::regex daemon_re(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - VeKaro - INFO - ------Ve-Karo start-----\n)"
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - VeKaro\.bootstrap\.GetServerPort - WARNING - ポート\n)");
  EXPECT_TRUE(std::regex_match(daemon, daemon_re)) << daemon;
  auto server = testing::read_text(dir / "server.log");
  std::regex server_re(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - server\.request:\d+ - ERROR - Not Found: /x/\n)");
  EXPECT_TRUE(std::regex_match(server, server_re)) << server;
}

}  // namespace
}  // namespace vk::log
