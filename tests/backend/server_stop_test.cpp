// Stopping the server (also before its loop has started), and connections
// that send nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "backend/server.h"
#include "testing/temp_dir.h"

namespace vk::backend {
namespace {

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True while the server has neither written to nor closed `fd`.
bool still_waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

bool accepts_connections(int port) {
  const int fd = connect_to(port);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// A server on a free port of a scratch data directory.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.bind(0, &error)) << error;
  }
  void TearDown() override { stop_and_join(); }
  // Runs the server on a thread of its own and waits until it answers.
  void run() {
    runner_ = std::thread([&] { server_.run(); });
    while (!accepts_connections(server_.port())) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void stop_and_join() {
    server_.stop();
    if (runner_.joinable()) runner_.join();
  }

  testing::TempDir dir_;
  Server server_{AppPaths{dir_.path(), testing::resource_dir()}};
  std::thread runner_;
};

TEST_F(ServerTest, StoppedBeforeRunningReleasesThePort) {
  server_.stop();
  std::thread runner([&] { server_.run(); });
  runner.join();  // returns at once
  EXPECT_FALSE(accepts_connections(server_.port()));
}

TEST_F(ServerTest, StopsARunningServer) {
  run();
  stop_and_join();
  EXPECT_FALSE(accepts_connections(server_.port()));
}

TEST_F(ServerTest, AnIdleConnectionHoldsUpNoOtherRequest) {
  run();
  const int idle = connect_to(server_.port());  // sends nothing
  ASSERT_GE(idle, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int fd = connect_to(server_.port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /api/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
    answer.append(buf, static_cast<size_t>(n));
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
  // The answer came while the idle connection was still being waited on.
  EXPECT_TRUE(still_waiting(idle));
  ::close(idle);
  stop_and_join();
}

}  // namespace
}  // namespace vk::backend
