// No client can stall the server: reading requests holds no worker, so any
// number of slow senders leave the others served; a request's headers must
// arrive within a deadline and its body at a least rate; an answer must be
// taken within a deadline; a refusal before the body reads no body; and
// stopping does not wait for clients. Each server here has a single worker.
#include "http/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend/api_test_support.h"
#include "testing/loopback.h"
#include "testing/wait_until.h"

namespace vk::http {
namespace {

using namespace std::chrono_literals;
using vk::testing::wait_until;

int connect_to(int port) { return vk::testing::connect_loopback(port); }

// Answers GET /small, POST /small (with the body's size), GET /large (64
// MiB) and refuses POST /refused before its body.
class TestService final : public Service {
 public:
  Admission admit(const rest::Request& head) override {
    Admission a;
    if (head.path == "/refused") a.refusal = rest::Response::json(403, Json{{"detail", "no"}});
    a.body.limit = a.body.memory_limit = 1 << 20;
    return a;
  }
  rest::Response serve(rest::Request& req) override {
    rest::Response r;
    r.content_type = "text/plain";
    if (req.path == "/large") {
      r.body = std::string(64u << 20, 'x');
    } else if (req.method == "POST") {
      r.body = std::to_string(req.body.size());
    } else {
      r.body = "ok";
    }
    return r;
  }
};

class ServerTest : public ::testing::Test {
 protected:
  void start(std::chrono::milliseconds header_deadline = 500ms,
             std::size_t body_min_rate = 256 * 1024, std::chrono::milliseconds body_window = 10s,
             std::chrono::milliseconds answer_deadline = 500ms, std::size_t per_address = 0) {
    ServerOptions o;
    o.workers = 1;
    o.header_deadline = header_deadline;
    o.body_min_rate = body_min_rate;
    o.body_rate_window = body_window;
    o.write.answer_deadline = answer_deadline;
    o.max_connections_per_address = per_address;
    o.default_headers = {{"X-Default", "1"}};
    server_ = std::make_unique<Server>(o, service_);
    std::string error;
    ASSERT_TRUE(server_->bind(0, &error)) << error;
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    stop_clients_ = true;
    for (auto& t : clients_) t.join();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  // A client that sends `request` a byte at a time, one every 50 ms, as long
  // as the server takes them; `cut` is set once the server closed on it.
  void start_slow_sender(const std::string& request, std::atomic<bool>& cut) {
    std::atomic<bool> connected{false};
    clients_.emplace_back([this, request, &cut, &connected] {
      int fd = connect_to(port_);
      connected = true;
      for (char c : request) {
        if (stop_clients_) break;
        if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) {
          cut = true;
          break;
        }
        std::this_thread::sleep_for(50ms);
        char b;
        if (::recv(fd, &b, 1, MSG_DONTWAIT) == 0) {
          cut = true;
          break;
        }
      }
      ::close(fd);
    });
    ASSERT_TRUE(wait_until("the slow client is connected", [&] { return connected.load(); }));
  }

  // A client that sends `head` at once, then `body` in pieces of `piece`
  // bytes, one every `every`, as long as the server takes them; its answer's
  // status goes to `status` (-1 when there was none).
  void start_body_sender(const std::string& head, const std::string& body, size_t piece,
                         std::chrono::milliseconds every, std::atomic<int>& status) {
    clients_.emplace_back([this, head, body, piece, every, &status] {
      int fd = connect_to(port_);
      bool sent =
          ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
      for (size_t at = 0; sent && at < body.size() && !stop_clients_; at += piece) {
        std::this_thread::sleep_for(every);
        const size_t n = std::min(piece, body.size() - at);
        sent = ::send(fd, body.data() + at, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
      }
      std::string answer;
      char buf[4096];
      for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
      status = answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : -1;
      ::close(fd);
    });
  }

  // A client that asks for the large answer, then reads a byte every 50 ms
  // (`reads`) or nothing at all, until the test ends.
  void start_large_reader(bool reads) {
    std::atomic<bool> connected{false};
    clients_.emplace_back([this, reads, &connected] {
      int fd = connect_to(port_);
      const std::string request = "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      connected = true;
      char c;
      while (!stop_clients_ && (!reads || ::recv(fd, &c, 1, 0) == 1)) {
        std::this_thread::sleep_for(reads ? 50ms : 10ms);
      }
      ::close(fd);
    });
    ASSERT_TRUE(wait_until("the reader is connected", [&] { return connected.load(); }));
  }

  vk::testing::Reply ask(const std::string& bytes) { return vk::testing::exchange(port_, bytes); }
  int small_status() { return ask("GET /small HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status; }

  TestService service_;
  std::unique_ptr<Server> server_;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> clients_;
  std::atomic<bool> stop_clients_{false};
};

TEST_F(ServerTest, ManyMoreTricklingClientsThanWorkersLeaveOthersServed) {
  start(30s);
  std::vector<std::unique_ptr<std::atomic<bool>>> cut;
  for (int i = 0; i < 50; ++i) {
    cut.push_back(std::make_unique<std::atomic<bool>>(false));
    start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), *cut.back());
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(small_status(), 200);
}

TEST_F(ServerTest, AClientSendingItsHeadAByteAtATimeIsCutOffAtTheDeadline) {
  start(500ms);
  std::atomic<bool> cut{false};
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), cut);
  EXPECT_TRUE(wait_until("the slow client is cut off", [&] { return cut.load(); }));
}

TEST_F(ServerTest, ABodyTricklingBelowTheLeastRateIsCutOffWithinAWindow) {
  // The headers at once; then 20 bytes a second against a floor of 1000.
  start(30s, 1000, 500ms);
  std::atomic<int> status{0};
  start_body_sender("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10000\r\n\r\n",
                    std::string(10000, 'b'), 1, 50ms, status);
  EXPECT_TRUE(wait_until("the trickling client is cut off", [&] { return status != 0; }));
  EXPECT_NE(status, 200);
}

TEST_F(ServerTest, ABodyKeepingTheLeastRateMayTakeLongerThanTheHeaderDeadline) {
  // 80 KiB a second for about 1.5 s, ten times the floor, while the headers
  // alone had to come within 300 ms.
  start(300ms, 8 * 1024, 3s);
  std::atomic<int> status{0};
  const std::string body(120 * 1024, 'b');
  start_body_sender("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n",
                    body, 8 * 1024, 100ms, status);
  EXPECT_TRUE(wait_until("the body is answered", [&] { return status != 0; }));
  EXPECT_EQ(status, 200);
}

TEST_F(ServerTest, AClientReadingAByteAtATimeIsCutOffAtTheAnswerDeadline) {
  start();
  start_large_reader(true);
  // The one worker writes to the slow reader until its deadline, then
  // serves the next.
  EXPECT_EQ(small_status(), 200);
}

TEST_F(ServerTest, ARefusalBeforeTheBodyIsAnsweredWithoutReadingIt) {
  start();
  // The client waits for leave to send; it gets the refusal instead.
  auto r =
      ask("POST /refused HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
          "Content-Length: 100000000\r\n\r\n");
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.header("X-Default"), "1");
  // Leave to send comes before the answer to a request that is taken.
  int fd = connect_to(port_);
  const std::string head =
      "POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: "
      "3\r\n\r\n";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  char buf[256];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "HTTP/1.1 100 Continue\r\n\r\n");
  ::send(fd, "abc", 3, MSG_NOSIGNAL);
  std::string answer;
  for (ssize_t m; (m = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, m);
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\n\r\n3"), std::string::npos) << answer;
}

TEST_F(ServerTest, AnswersAreFramedForEveryMethodAndSize) {
  start(30s, 256 * 1024, 10s, 30s);
  auto head = ask("HEAD /small HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "2");
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("Connection"), "close");
  auto chunked =
      ask("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
          "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.body, "5");
  auto large = ask("GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(large.status, 200);
  EXPECT_EQ(large.body.size(), 64u << 20);
  auto broken = ask("GARBAGE\r\n\r\n");
  EXPECT_EQ(broken.status, 400);
}

TEST_F(ServerTest, AnAddressHoldsNoMoreConnectionsThanItsShare) {
  start(30s, 256 * 1024, 10s, 500ms, 2);
  std::atomic<bool> cut1{false}, cut2{false}, cut3{false};
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), cut1);
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), cut2);
  // The third connection of this address is closed at once...
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), cut3);
  EXPECT_TRUE(wait_until("the third connection is refused", [&] { return cut3.load(); }));
  EXPECT_FALSE(cut1 || cut2);
  EXPECT_THROW(small_status(), std::runtime_error);
  // ...and one is taken again once another closed.
  stop_clients_ = true;
  for (auto& t : clients_) t.join();
  clients_.clear();
  EXPECT_TRUE(wait_until("a connection is taken again", [&] {
    try {
      return small_status() == 200;
    } catch (const std::runtime_error&) {
      return false;
    }
  }));
}

TEST_F(ServerTest, StoppingDoesNotWaitForClients) {
  start(60s, 256 * 1024, 10s, 60s);
  std::atomic<bool> cut{false};
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'), cut);
  start_large_reader(false);
  const auto start = std::chrono::steady_clock::now();
  server_->stop();
  thread_.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(ServerTest, StoppedBeforeRunningEndsAtOnce) {
  ServerOptions o;
  Server server(o, service_);
  std::string error;
  ASSERT_TRUE(server.bind(0, &error));
  server.stop();
  server.run();
  EXPECT_EQ(connect_to(server.port()), -1);
}

}  // namespace
}  // namespace vk::http
