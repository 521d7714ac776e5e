// The activity listener over a desktop's idle signal: each look that finds
// the user active reports activity; a source that stops answering is made
// anew; stop() ends the looks.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "probes/idle_source.h"
#include "testing/wait_until.h"

namespace vk::probes {
namespace {

using vk::testing::wait_until;

// Answers the scripted looks in turn ('a' active, 'i' idle, 'x' lost), then idle.
struct Script {
  std::mutex mu;
  std::deque<char> looks;
  std::atomic<int> sources_made{0};
  std::atomic<int> looks_taken{0};
};

class ScriptedSource final : public IdleSource {
 public:
  explicit ScriptedSource(Script& s) : s_(s) {}
  bool user_active() override {
    std::lock_guard lock(s_.mu);
    ++s_.looks_taken;
    if (s_.looks.empty()) return false;
    const char look = s_.looks.front();
    s_.looks.pop_front();
    if (look == 'x') throw InputListenerError("compositor gone");
    return look == 'a';
  }

 private:
  Script& s_;
};

class IdleListenerTest : public ::testing::Test {
 protected:
  std::unique_ptr<InputListeners> listeners(std::chrono::milliseconds every) {
    return make_idle_input_listeners(
        [this] {
          ++script.sources_made;
          return std::make_unique<ScriptedSource>(script);
        },
        every);
  }
  void play(const std::string& looks) {
    std::lock_guard lock(script.mu);
    for (char c : looks) script.looks.push_back(c);
  }
  Script script;
  std::atomic<int> activity{0};
};

TEST_F(IdleListenerTest, ActiveLooksReportActivityIdleOnesDoNot) {
  play("aiaai");
  auto l = listeners(std::chrono::milliseconds(1));
  auto a = l->start_activity([this] { ++activity; });
  ASSERT_TRUE(wait_until("all looks taken", [&] { return script.looks_taken >= 6; }));
  a->stop();
  EXPECT_EQ(activity, 3);
}

TEST_F(IdleListenerTest, ALostSourceIsMadeAgainAndCountsAsIdle) {
  play("axa");
  auto l = listeners(std::chrono::milliseconds(1));
  auto a = l->start_activity([this] { ++activity; });
  ASSERT_TRUE(wait_until("all looks taken", [&] { return script.looks_taken >= 4; }));
  a->stop();
  EXPECT_EQ(activity, 2);
  EXPECT_EQ(script.sources_made, 2);
}

TEST_F(IdleListenerTest, ASourceThatCannotBeMadeFailsTheStart) {
  auto l = make_idle_input_listeners(
      []() -> std::unique_ptr<IdleSource> { throw InputListenerError("no idle protocol"); });
  EXPECT_THROW(l->start_activity([] {}), InputListenerError);
}

TEST_F(IdleListenerTest, StopEndsALongWaitAtOnceAndNothingRunsAfterIt) {
  play("a");
  auto l = listeners(std::chrono::hours(1));
  auto a = l->start_activity([this] { ++activity; });
  ASSERT_TRUE(wait_until("the first look", [&] { return activity == 1; }));
  a->stop();  // would hang for an hour if the wait were not cut short
  a->stop();  // idempotent
  play("aaa");
  EXPECT_EQ(script.looks_taken, 1);
}

TEST_F(IdleListenerTest, MouseAndKeyboardReportNothingWhileActivityIsReported) {
  std::atomic<int> clicks{0}, scrolls{0}, keys{0};
  auto l = listeners(std::chrono::milliseconds(1));
  auto mouse = l->start_mouse(
      {[&](double, double, int, bool) { ++clicks; }, [&](double, double, int, int) { ++scrolls; }});
  auto keyboard = l->start_keyboard([&](Key) { ++keys; });
  play("aaa");
  auto a = l->start_activity([this] { ++activity; });
  ASSERT_TRUE(wait_until("the user found active three times", [&] { return activity == 3; }));
  a->stop();
  mouse->stop();
  keyboard->stop();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(keys, 0);
}

}  // namespace
}  // namespace vk::probes
