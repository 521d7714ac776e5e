// Clients that send or read slowly hold neither the program's server nor its
// quitting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend/api_test_support.h"
#include "backend/server.h"
#include "testing/wait_until.h"

namespace vk::testing {
namespace {

using namespace std::chrono_literals;

class SlowClientTest : public ApiTest {
 protected:
  void TearDown() override {
    stop_ = true;
    for (auto& t : clients_) t.join();
    ApiTest::TearDown();
  }
  // `n` clients that each send one header byte every 200 ms.
  void start_trickling_clients(int n) {
    for (int i = 0; i < n; ++i) {
      clients_.emplace_back([this] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
          ++connected_;
          const std::string request = "GET /api/ HTTP/1.1\r\nX-Slow: " + std::string(1000, 'a');
          for (char c : request) {
            if (stop_ || ::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(200ms);
          }
        }
        ::close(fd);
      });
    }
    ASSERT_TRUE(wait_until("the slow clients are connected", [&] { return connected_ == n; }));
  }

  std::vector<std::thread> clients_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connected_{0};
};

TEST_F(SlowClientTest, MoreTricklingClientsThanWorkersLeaveOthersServed) {
  start_trickling_clients(static_cast<int>(backend::kServerWorkers) + 8);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(get("/api/").status, 200);
}

TEST_F(SlowClientTest, QuittingDoesNotWaitForClients) {
  start_trickling_clients(8);
  const auto start = std::chrono::steady_clock::now();
  stop_server();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace vk::testing
