// Input device events, as the kernel reports them, become the recorder's
// callbacks: counts and the arrow keys' kind, never which key.
#include "probes/linux/evdev_decoder.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vk::probes {
namespace {

struct Event {
  uint16_t type, code;
  int32_t value;
};

struct Case {
  const char* name;
  std::vector<Event> events;
  std::vector<std::string> calls;  // what the callbacks heard, in order
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> decode(const std::vector<Event>& events) {
  std::vector<std::string> calls;
  EvdevDecoder d({[&](double x, double y, int button, bool pressed) {
                    calls.push_back(std::string(pressed ? "press " : "release ") +
                                    std::to_string(int(x)) + "," + std::to_string(int(y)) + " b" +
                                    std::to_string(button));
                  },
                  [&](double, double, int dx, int dy) {
                    calls.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
                  }},
                 [&](Key k) { calls.push_back(k == Key::kOther ? "key" : "arrow"); });
  for (const Event& e : events) d.feed(e.type, e.code, e.value);
  return calls;
}

constexpr Event kSyn{EV_SYN, SYN_REPORT, 0};

class EvdevDecoding : public ::testing::TestWithParam<Case> {};

TEST_P(EvdevDecoding, GivesTheCallbacks) { EXPECT_EQ(decode(GetParam().events), GetParam().calls); }

INSTANTIATE_TEST_SUITE_P(
    Events, EvdevDecoding,
    ::testing::Values(
        Case{"AKeyCountsOnItsPressOnly",
             {{EV_MSC, MSC_SCAN, 30}, {EV_KEY, KEY_A, 1}, kSyn, {EV_KEY, KEY_A, 0}, kSyn},
             {"key"}},
        Case{"AHeldKeyCountsOnce",
             {{EV_KEY, KEY_B, 1}, {EV_KEY, KEY_B, 2}, {EV_KEY, KEY_B, 2}},
             {"key"}},
        Case{"ArrowsAreToldApart",
             {{EV_KEY, KEY_UP, 1}, {EV_KEY, KEY_LEFT, 1}, {EV_KEY, KEY_ENTER, 1}},
             {"arrow", "arrow", "key"}},
        Case{"MediaKeysAreKeys", {{EV_KEY, KEY_VOLUMEUP, 1}}, {"key"}},
        Case{"ADragGivesPressAndReleaseWhereTheMotionLed",
             {{EV_REL, REL_X, 100},
              {EV_REL, REL_Y, 100},
              kSyn,
              {EV_KEY, BTN_LEFT, 1},
              kSyn,
              {EV_REL, REL_X, 60},
              {EV_REL, REL_Y, -60},
              kSyn,
              {EV_KEY, BTN_LEFT, 0},
              kSyn},
             {"press 100,100 b1", "release 160,40 b1"}},
        Case{"ButtonsKeepTheRecordersNumbers",
             {{EV_KEY, BTN_RIGHT, 1}, {EV_KEY, BTN_MIDDLE, 1}, {EV_KEY, BTN_SIDE, 1}},
             {"press 0,0 b3", "press 0,0 b2", "press 0,0 b8"}},
        Case{"MotionAloneIsNothing", {{EV_REL, REL_X, 5}, {EV_REL, REL_Y, 7}, kSyn}, {}},
        Case{"EachWheelNotchIsOneScroll_HighResolutionNotAgain",
             {{EV_REL, REL_WHEEL, -2},
              {EV_REL, REL_WHEEL_HI_RES, -240},
              {EV_REL, REL_HWHEEL, 1},
              {EV_REL, REL_HWHEEL_HI_RES, 120}},
             {"scroll 0,-1", "scroll 0,-1", "scroll 1,0"}},
        Case{"AbsoluteAxesPlaceTheTabletsPen",
             {{EV_ABS, ABS_X, 500},
              {EV_ABS, ABS_Y, 300},
              {EV_KEY, BTN_LEFT, 1},
              {EV_ABS, ABS_X, 530},
              {EV_KEY, BTN_LEFT, 0}},
             {"press 500,300 b1", "release 530,300 b1"}},
        Case{"TouchAndGamepadButtonsAreNotKeys",
             {{EV_KEY, BTN_TOUCH, 1}, {EV_KEY, BTN_TOOL_FINGER, 1}, {EV_KEY, BTN_SOUTH, 1}},
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EvdevDecoder, AListenerWithoutMouseCallbacksIgnoresTheMouse) {
  int keys = 0;
  EvdevDecoder d({}, [&](Key) { ++keys; });
  d.feed(EV_KEY, BTN_LEFT, 1);
  d.feed(EV_REL, REL_WHEEL, 1);
  d.feed(EV_KEY, KEY_Z, 1);
  EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace vk::probes
