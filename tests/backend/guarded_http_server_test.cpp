// No client can stall the server: a request's headers must arrive within a
// deadline, its body at a least rate, an answer must be taken within a
// deadline, and stopping does not wait for clients. Each server here has a single connection
// thread, so a stalled connection would hold up every other client.
#include "backend/guarded_http_server.h"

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

#include "backend/api_test_support.h"
#include "testing/wait_until.h"

namespace vk::backend {
namespace {

using namespace std::chrono_literals;
using vk::testing::wait_until;

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

class GuardedHttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.new_task_queue = [] { return new httplib::ThreadPool(1); };
    server_.set_keep_alive_max_count(1);
    server_.set_header_deadline(500ms).set_answer_deadline(500ms);
    server_.Get("/small", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ok", "text/plain");
    });
    server_.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(64u << 20, 'x'), "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    ASSERT_TRUE(wait_until("the server runs", [this] { return server_.is_running(); }));
  }
  void TearDown() override {
    stop_clients_ = true;
    for (auto& t : clients_) t.join();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  // A client that sends `request` a byte at a time, one every 50 ms, as long
  // as the server takes them.
  void start_slow_sender(const std::string& request) {
    connected_ = 0;
    clients_.emplace_back([this, request] {
      int fd = connect_to(port_);
      ++connected_;
      for (char c : request) {
        if (stop_clients_ || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
        std::this_thread::sleep_for(50ms);
      }
      ::close(fd);
    });
    ASSERT_TRUE(wait_until("the slow client is connected", [this] { return connected_ > 0; }));
  }

  // A client that sends `head` at once, then `body` in pieces of `piece`
  // bytes, one every `every`, as long as the server takes them; its answer's
  // status goes to `status` (-1 when there was none).
  void start_body_sender(const std::string& head, const std::string& body, size_t piece,
                         std::chrono::milliseconds every, std::atomic<int>& status) {
    connected_ = 0;
    clients_.emplace_back([this, head, body, piece, every, &status] {
      int fd = connect_to(port_);
      ++connected_;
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
    ASSERT_TRUE(wait_until("the body sender is connected", [this] { return connected_ > 0; }));
  }

  // A client that asks for the large answer, then reads one byte every 50 ms.
  void start_slow_reader() {
    connected_ = 0;
    clients_.emplace_back([this] {
      int fd = connect_to(port_);
      std::string request = "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      ++connected_;
      char c;
      while (!stop_clients_ && ::recv(fd, &c, 1, 0) == 1) std::this_thread::sleep_for(50ms);
      ::close(fd);
    });
    ASSERT_TRUE(wait_until("the slow reader is connected", [this] { return connected_ > 0; }));
  }

  // A normal client's answer; its wait fails the test after ten seconds.
  int small_status() {
    auto r = vk::testing::exchange(port_, "GET /small HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return r.status;
  }

  GuardedHttpServer server_;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> clients_;
  std::atomic<bool> stop_clients_{false};
  std::atomic<int> connected_{0};
};

TEST_F(GuardedHttpServerTest, AClientSendingAByteAtATimeIsCutOffAtTheDeadline) {
  // Endless headers: no per-read time-out ever passes.
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'));
  EXPECT_EQ(small_status(), 200);
}

TEST_F(GuardedHttpServerTest, AClientSendingItsBodyAByteAtATimeIsCutOffAtTheDeadline) {
  server_.Post("/small", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
  });
  start_slow_sender("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10000\r\n\r\n" +
                    std::string(10000, 'b'));
  EXPECT_EQ(small_status(), 200);
}

TEST_F(GuardedHttpServerTest, ABodyTricklingBelowTheLeastRateIsCutOffWithinAWindow) {
  server_.Post("/small", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
  });
  // The headers at once; then 20 bytes a second against a floor of 1000.
  server_.set_header_deadline(30s).set_body_min_rate(1000, 500ms);
  std::atomic<int> status{0};
  start_body_sender("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10000\r\n\r\n",
                    std::string(10000, 'b'), 1, 50ms, status);
  // The one connection thread is free again for a normal client.
  EXPECT_EQ(small_status(), 200);
  EXPECT_TRUE(wait_until("the trickling client is cut off", [&] { return status != 0; }));
  EXPECT_NE(status, 200);
}

TEST_F(GuardedHttpServerTest, ABodyKeepingTheLeastRateMayTakeLongerThanTheHeaderDeadline) {
  std::atomic<size_t> received{0};
  server_.Post("/small", [&](const httplib::Request& req, httplib::Response& res) {
    received = req.body.size();
    res.set_content("ok", "text/plain");
  });
  // 80 KiB a second for about 1.5 s, ten times the floor, while the headers
  // alone had to come within 300 ms; the window ends after the body.
  server_.set_header_deadline(300ms).set_body_min_rate(8 * 1024, 3s);
  std::atomic<int> status{0};
  const std::string body(120 * 1024, 'b');
  start_body_sender("POST /small HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n",
                    body, 8 * 1024, 100ms, status);
  EXPECT_TRUE(wait_until("the body is answered", [&] { return status != 0; }));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(received, body.size());
}

TEST_F(GuardedHttpServerTest, AClientReadingAByteAtATimeIsCutOffAtTheDeadline) {
  start_slow_reader();
  EXPECT_EQ(small_status(), 200);
}

TEST_F(GuardedHttpServerTest, StoppingDoesNotWaitForClients) {
  server_.set_header_deadline(60s).set_answer_deadline(60s);
  start_slow_sender("GET /small HTTP/1.1\r\nX-Slow: " + std::string(10000, 'a'));
  const auto start = std::chrono::steady_clock::now();
  server_.stop();
  thread_.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(GuardedHttpServerTest, ARequestArrivingAtOnceIsServed) {
  server_.set_header_deadline(30s).set_answer_deadline(30s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(small_status(), 200);
  auto r = vk::testing::exchange(port_, "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.size(), 64u << 20);
}

}  // namespace
}  // namespace vk::backend
