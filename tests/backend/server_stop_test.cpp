// Stopping the server (also before its loop has started), connections that
// send nothing, and the queue of connections waiting to be accepted.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/server.h"
#include "testing/loopback.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace vk::backend {
namespace {

int connect_to(int port) { return vk::testing::connect_loopback(port); }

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

int local_port(int fd) {
  sockaddr_in addr{};
  socklen_t size = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return -1;
  return ntohs(addr.sin_port);
}

// True once the server (in this process) has accepted the connection `fd`
// made to `server_port`. The kernel's table lists the server's end of the
// connection from the moment of the handshake, but gives it a socket inode
// only when accept() has taken it out of the listen queue.
bool accepted_by_server(int server_port, int fd) {
  const int client_port = local_port(fd);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column titles
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    const auto port_of = [](const std::string& address) {
      return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
    };
    if (state == "01" && port_of(local) == server_port && port_of(remote) == client_port) {
      return inode != "0";
    }
  }
  return false;
}

// Starts a connection to `port` without waiting for its handshake.
int connect_without_waiting(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// How many of `fds` finish their handshake before `deadline` passes. A
// connection the listen queue has no room for gets no answer to its first
// handshake packet and is retried by the kernel after a second, then after
// three more: within the deadline it stays unfinished.
int handshakes_completed(const std::vector<int>& fds, std::chrono::milliseconds deadline) {
  std::vector<pollfd> waiting;
  for (int fd : fds) waiting.push_back(pollfd{fd, POLLOUT, 0});
  int done = 0;
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!waiting.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(waiting.data(), waiting.size(), static_cast<int>(left.count())) <= 0) continue;
    std::vector<pollfd> still;
    for (const auto& p : waiting) {
      if (p.revents == 0) {
        still.push_back(pollfd{p.fd, POLLOUT, 0});
        continue;
      }
      int error = -1;
      socklen_t size = sizeof error;
      if (::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ++done;
    }
    waiting.swap(still);
  }
  return done;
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
    ASSERT_TRUE(testing::wait_until("the server to accept connections",
                                    [&] { return accepts_connections(server_.port()); }));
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
  ASSERT_NO_FATAL_FAILURE(run());
  stop_and_join();
  EXPECT_FALSE(accepts_connections(server_.port()));
}

TEST_F(ServerTest, ManyConnectionsWaitInTheListenQueueBeforeAnyIsAccepted) {
  // Bound, not running: nothing accepts, so every connection must find room
  // in the listen queue itself. The deadline is far beyond a handshake on
  // 127.0.0.1 and short of the kernel's second retry of a refused one.
  constexpr int kConnections = 64;
  std::vector<int> fds;
  for (int i = 0; i < kConnections; ++i) {
    const int fd = connect_without_waiting(server_.port());
    ASSERT_GE(fd, 0) << "connection " << i << ": " << std::strerror(errno);
    fds.push_back(fd);
  }
  EXPECT_EQ(handshakes_completed(fds, std::chrono::milliseconds(2500)), kConnections);
  for (int fd : fds) ::close(fd);
}

TEST_F(ServerTest, AnIdleConnectionHoldsUpNoOtherRequest) {
  ASSERT_NO_FATAL_FAILURE(run());
  const int idle = connect_to(server_.port());  // sends nothing
  ASSERT_GE(idle, 0);
  // The idle connection must be in the server's hands before the request:
  // one still in the listen queue holds up nothing and proves nothing.
  ASSERT_TRUE(testing::wait_until("the server to accept the idle connection",
                                  [&] { return accepted_by_server(server_.port(), idle); }));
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
