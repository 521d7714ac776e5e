// Streamed answers at the level of the wire: written after the endpoint
// returned, without holding up other requests while a client reads slowly,
// and ending cleanly (the store freed) when the client leaves midway.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "backend/api_test_support.h"
#include "common/datetime.h"
#include "common/logging.h"
#include "rest/url.h"
#include "testing/wait_until.h"

namespace vk::testing {
namespace {

// A client socket under the test's control: a small receive buffer, so that
// the server's writes stall as soon as the client stops reading.
class SlowClient {
 public:
  explicit SlowClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    timeval tv{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~SlowClient() { close(); }

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // At least `n` bytes (fewer when the connection ends first).
  std::string read_some(size_t n) {
    std::string out;
    char buf[4096];
    while (out.size() < n) {
      ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      out.append(buf, static_cast<size_t>(got));
    }
    return out;
  }
  std::string read_to_end() { return read_some(SIZE_MAX); }
  // Leaves abruptly: the server's next write fails.
  void reset() {
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class StreamedAnswerTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    log::setup_server_logging(paths().logs_dir());
    // About 8 MB of records: more than the socket buffers of both ends hold.
    insert_numbered_activities(kRows,
                               "datetime('2024-01-01 00:00:00', ?1 || ' minutes'), 60, 1.5, 0, 3, "
                               "4, 'エディタ.exe', '週報 第' || ?1 || '版 レビュー待ち'");
  }
  void TearDown() override {
    ApiTest::TearDown();
    log::shutdown_files();
  }

  static constexpr int kRows = 40000;

  static std::string year_target() {
    return "/api/Activity/time_period/?start=" + rest::quote_plus("2024-01-01 00:00:00.0") +
           "&end=" + rest::quote_plus("2024-12-31 23:59:59.999999");
  }
  std::string year_request() const { return build_request("GET", year_target(), host(), {}, {}); }
};

TEST_F(StreamedAnswerTest, ASlowClientHoldsUpNoOtherRequest) {
  SlowClient slow(port());
  ASSERT_TRUE(slow.connected());
  ASSERT_TRUE(slow.send(year_request()));
  // The answer has begun; from here on the server waits for the client.
  const std::string head = slow.read_some(1);
  ASSERT_FALSE(head.empty());

  // Served while the stream stands still: a read and a list of its own.
  EXPECT_EQ(get("/api/").status, 200);
  Reply settings = get("/api/SystemSettings/");
  EXPECT_EQ(settings.status, 200);
  EXPECT_TRUE(settings.json().is_array());

  // The stream then goes on to its end, unharmed.
  Reply whole = [&] {
    Reply r;
    const std::string text = head + slow.read_to_end();
    auto end = text.find("\r\n\r\n");
    EXPECT_NE(end, std::string::npos);
    r.body = text.substr(end + 4);
    r.status_line = text.substr(0, text.find("\r\n"));
    return r;
  }();
  EXPECT_EQ(whole.status_line, "HTTP/1.1 200 OK");
  EXPECT_EQ(whole.body.substr(whole.body.size() - 5), "0\r\n\r\n") << "the last chunk came";
  EXPECT_EQ(get(year_target()).json().size(), static_cast<size_t>(kRows));
}

TEST_F(StreamedAnswerTest, AClientLeavingMidwayFreesTheStore) {
  SlowClient leaving(port());
  ASSERT_TRUE(leaving.connected());
  ASSERT_TRUE(leaving.send(year_request()));
  ASSERT_GE(leaving.read_some(64 * 1024).size(), 64u * 1024);
  leaving.reset();

  // A write needs the store to itself: it succeeds once the stream let go.
  int attempt = 0;
  EXPECT_TRUE(wait_until("a record is stored after the client left", [&] {
    const std::string start = format_stored(parse_stored("2025-03-01 00:00:00").value() +
                                            std::chrono::seconds(attempt++));
    return post_json("/api/Activity/", activity_body(start + "+00:00")).status == 201;
  }));
  EXPECT_EQ(get("/api/").status, 200);
}

// The array inside a paged answer's "results", as sent.
std::string results_text(const std::string& paged) {
  const auto at = paged.find("\"results\":");
  if (at == std::string::npos || paged.back() != '}') return "";
  return paged.substr(at + 10, paged.size() - at - 11);
}

// A long list of the combined activity, under each audio policy, is combined
// as it is written; its text is that of the same records asked for page by
// page (combined as a list).
TEST_F(StreamedAnswerTest, LongMergedAndCategorisedListsMatchTheirPagesByteForByte) {
  auto db = open_db();
  db.exec(
      "INSERT INTO activities_perspective (name, color, use_def_color, categorize_model, "
      "\"index\") VALUES ('p', '#123456', 1, NULL, 1)");
  const auto p_id = db.last_insert_rowid();
  db.exec(
      "INSERT INTO activities_category (name, color, perspective_id, \"index\") VALUES "
      "('週報', '#ff0000', " +
      std::to_string(p_id) + ", 0)");
  db.exec(
      "INSERT INTO activities_categorizedkeyword (word, positive, category_id) VALUES "
      "('第1', 1, " +
      std::to_string(db.last_insert_rowid()) + ")");
  // Audio stretches of each stored policy over the minutes of window records,
  // one of them shorter than a second.
  auto audio = db.prepare(
      "INSERT INTO activities_audioactivity (start_time, end_time, duration, start_app, "
      "start_title, selected, show_policy) VALUES (?1, ?2, 0, 'call', '会議 第1回', 0, ?3)");
  for (const auto& [from, to, policy] :
       {std::tuple{"2024-01-01 00:10:30", "2024-01-01 00:25:10", 0},
        {"2024-01-01 02:00:00", "2024-01-01 02:30:00", 1},
        {"2024-01-01 05:00:15", "2024-01-01 05:01:45", 2},
        {"2024-01-01 07:00:00", "2024-01-01 07:00:00.500000", 0},
        {"2024-01-20 23:59:30", "2024-01-21 00:03:00", 1}}) {
    audio.reset();
    audio.bind(1, std::string(from)).bind(2, std::string(to)).bind(3, policy);
    audio.run();
  }
  const std::string range = "start=" + rest::quote_plus("2024-01-01 00:00:00.0") +
                            "&end=" + rest::quote_plus("2024-12-31 23:59:59.999999");
  std::vector<std::string> lists;
  for (int policy : {0, 1, 2, 3}) {
    lists.push_back("/api/Activity/merged_event/?" + range +
                    "&show_policy=" + std::to_string(policy));
  }
  lists.push_back("/api/Activity/categorized_event/?" + range +
                  "&show_policy=3&p_id=" + std::to_string(p_id));
  for (const std::string& list : lists) {
    Reply whole = get(list);
    ASSERT_EQ(whole.status, 200) << list;
    EXPECT_EQ(whole.header("Transfer-Encoding").value_or(""), "chunked") << list;
    std::string pages;
    for (int page = 1;; ++page) {
      Reply r = get(list + "&pagination=true&page_size=1000&page=" + std::to_string(page));
      if (r.status == 404 && page > 1) break;  // past the last page
      ASSERT_EQ(r.status, 200) << list << " page " << page;
      const std::string items = results_text(r.body);
      ASSERT_GT(items.size(), 2u) << r.body.substr(0, 200);
      pages += (pages.empty() ? "" : ",") + items.substr(1, items.size() - 2);
    }
    EXPECT_TRUE(whole.body == "[" + pages + "]") << list << ": the texts differ";
    const bool categorised = list.find("categorized") != std::string::npos;
    EXPECT_EQ(whole.body.find("color_info") != std::string::npos, categorised) << list;
  }
}

TEST_F(StreamedAnswerTest, TheLogCountsTheBytesOfAStreamedAnswer) {
  Reply r = get(year_target());
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.header("Transfer-Encoding"));
  stop_server();
  const std::string log = read_text(paths().logs_dir() / "server.log");
  EXPECT_TRUE(std::regex_search(
      log, std::regex(R"(INFO - "GET /api/Activity/time_period/\?\S+ HTTP/1\.1" 200 )" +
                      std::to_string(r.body.size()) + "\n")))
      << log;
}

}  // namespace
}  // namespace vk::testing
