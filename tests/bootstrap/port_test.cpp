#include "bootstrap/port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>

#include "testing/temp_dir.h"

namespace vk::bootstrap {
namespace {

// Holds a listening socket on a free loopback port for the test's length.
class TakenPort {
 public:
  TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TakenPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_;
  int port_;
};

int free_port() {
  TakenPort p;
  return p.port();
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
