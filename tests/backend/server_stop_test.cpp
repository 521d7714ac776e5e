// Stopping the server, also before its loop has started.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "backend/server.h"
#include "testing/temp_dir.h"

namespace vk::backend {
namespace {

bool accepts_connections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

TEST(ServerStop, StoppedBeforeRunningReleasesThePort) {
  testing::TempDir dir;
  AppPaths paths{dir.path(), testing::resource_dir()};
  Server server(paths);
  std::string error;
  ASSERT_TRUE(server.bind(0, &error)) << error;
  server.stop();
  std::thread runner([&] { server.run(); });
  runner.join();  // returns at once
  EXPECT_FALSE(accepts_connections(server.port()));
}

TEST(ServerStop, StopsARunningServer) {
  testing::TempDir dir;
  AppPaths paths{dir.path(), testing::resource_dir()};
  Server server(paths);
  std::string error;
  ASSERT_TRUE(server.bind(0, &error)) << error;
  std::thread runner([&] { server.run(); });
  while (!accepts_connections(server.port())) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.stop();
  runner.join();
  EXPECT_FALSE(accepts_connections(server.port()));
}

}  // namespace
}  // namespace vk::backend
