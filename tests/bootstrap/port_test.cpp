#include "bootstrap/port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace vk::bootstrap {
namespace {

// Holds a listening socket on a free loopback port for the test's length;
// `reuse` sets SO_REUSEADDR on it first, as the program's own server does.
class TakenPort {
 public:
  explicit TakenPort(bool reuse = false) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    if (reuse) ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TakenPort() { close(); }
  int port() const { return port_; }
  int fd() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  int port_;
};

int free_port() {
  TakenPort p;
  return p.port();
}

// Whether a loopback TCP socket on local port `port` is in TIME_WAIT.
bool has_time_wait(int port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // the heading
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local_address, remote_address, state;
    fields >> slot >> local_address >> remote_address >> state;
    if (local_address == local && state == "06") return true;
  }
  return false;
}

// One request served the way the program's server serves it: the server side
// closes the connection first, which leaves that side in TIME_WAIT. Answers
// whether the TIME_WAIT socket showed up within the deadline.
bool serve_one_connection(const TakenPort& server) {
  ::listen(server.fd(), 1);
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server.port()));
  if (::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  int served = ::accept(server.fd(), nullptr, nullptr);
  ::close(served);
  char byte;
  (void)::recv(client, &byte, 1, 0);  // the server's FIN: end of the answer
  ::close(client);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!has_time_wait(server.port())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ScriptedPrompt : public PortPrompt {
 public:
  explicit ScriptedPrompt(std::deque<std::optional<int>> answers) : answers_(std::move(answers)) {}
  std::optional<int> ask_new_port(int current) override {
    asked.push_back(current);
    auto a = answers_.front();
    answers_.pop_front();
    return a;
  }
  std::vector<int> asked;

 private:
  std::deque<std::optional<int>> answers_;
};

TEST(LoadPort, FallsBackToTheDefaultForAnythingButAValidPort) {
  testing::TempDir dir;
  auto file = dir / "my_app_config.json";
  EXPECT_EQ(load_port(file), DEFAULT_PORT);
  const std::pair<const char*, int> cases[] = {
      {"{\"port\": 9500}", 9500},
      {"{\"port\": \"9500\"}", DEFAULT_PORT},
      {"{\"port\": 0}", DEFAULT_PORT},
      {"{\"port\": 70000}", DEFAULT_PORT},
      {"{\"port\": 9500.5}", DEFAULT_PORT},
      {"{}", DEFAULT_PORT},
      {"[9500]", DEFAULT_PORT},
      {"not json", DEFAULT_PORT},
  };
  for (const auto& [text, want] : cases) {
    testing::write_text(file, text);
    EXPECT_EQ(load_port(file), want) << text;
  }
}

TEST(CheckPort, AFreePortIsUsedAndNothingIsWritten) {
  testing::TempDir dir;
  ScriptedPrompt prompt({});
  int port = free_port();
  EXPECT_EQ(check_port(port, dir / "p.json", prompt), port);
  EXPECT_FALSE(std::filesystem::exists(dir / "p.json"));
}

TEST(CanBind, APortWithAListenerIsTakenWhateverItsOptions) {
  for (bool reuse : {false, true}) {
    TakenPort taken(reuse);
    EXPECT_FALSE(can_bind(taken.port())) << "listener with SO_REUSEADDR " << reuse;
  }
}

TEST(CanBind, TheLastRunsConnectionsInTimeWaitDoNotTakeThePort) {
  TakenPort server(/*reuse=*/true);
  ASSERT_TRUE(serve_one_connection(server)) << "no TIME_WAIT socket on the server's side";
  const int port = server.port();
  server.close();  // the program quit
  EXPECT_TRUE(can_bind(port));
  testing::TempDir dir;
  ScriptedPrompt prompt({});
  EXPECT_EQ(check_port(port, dir / "p.json", prompt), port);
  EXPECT_TRUE(prompt.asked.empty());
}

TEST(CheckPort, EachAnswerIsSavedBeforeItIsTestedUntilOneBinds) {
  testing::TempDir dir;
  TakenPort taken, also_taken;
  int free = free_port();
  ScriptedPrompt prompt({also_taken.port(), free});
  EXPECT_EQ(check_port(taken.port(), dir / "p.json", prompt), free);
  EXPECT_EQ(prompt.asked, (std::vector<int>{taken.port(), also_taken.port()}));
  EXPECT_EQ(testing::read_text(dir / "p.json"), "{\"port\": " + std::to_string(free) + "}");
  EXPECT_EQ(load_port(dir / "p.json"), free);
}

TEST(CheckPort, CancelAnswersNothing) {
  testing::TempDir dir;
  TakenPort taken;
  testing::write_text(dir / "p.json", "{\"port\": " + std::to_string(taken.port()) + "}");
  ScriptedPrompt prompt({std::nullopt});
  EXPECT_EQ(get_server_port(dir / "p.json", prompt), std::nullopt);
  EXPECT_EQ(prompt.asked, std::vector<int>{taken.port()});
}

TEST(CheckPort, HeadlessRunsNameThePortAndThePortFile) {
  testing::TempDir dir;
  TakenPort taken;
  HeadlessPortPrompt prompt(dir / "p.json");
  try {
    check_port(taken.port(), dir / "p.json", prompt);
    FAIL();
  } catch (const PortUnavailableError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(std::to_string(taken.port())), std::string::npos);
    EXPECT_NE(what.find((dir / "p.json").string()), std::string::npos);
  }
}

}  // namespace
}  // namespace vk::bootstrap
