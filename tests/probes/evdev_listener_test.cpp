// The evdev listeners against a virtual device made through uinput: key
// strokes, a drag and scroll steps typed into it arrive as counts. Needs a
// usable /dev/uinput and /dev/input (root, or a user given the right); the
// test skips otherwise.
#include <fcntl.h>
#include <linux/uinput.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "probes/linux/input_listeners.h"
#include "testing/wait_until.h"

namespace vk::probes {
namespace {

using vk::testing::wait_until;

// A virtual keyboard with a mouse's buttons, motion and wheel.
class VirtualDevice {
 public:
  VirtualDevice() {
    fd_ = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = std::string("/dev/uinput: ") + std::strerror(errno);
      return;
    }
    ioctl(fd_, UI_SET_EVBIT, EV_KEY);
    ioctl(fd_, UI_SET_EVBIT, EV_REL);
    for (int key : {KEY_A, KEY_SPACE, KEY_LEFT, BTN_LEFT}) ioctl(fd_, UI_SET_KEYBIT, key);
    for (int rel : {REL_X, REL_Y, REL_WHEEL}) ioctl(fd_, UI_SET_RELBIT, rel);
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::strncpy(setup.name, "ve-karo test device", UINPUT_MAX_NAME_SIZE - 1);
    if (ioctl(fd_, UI_DEV_SETUP, &setup) < 0 || ioctl(fd_, UI_DEV_CREATE) < 0) {
      error_ = std::string("uinput device: ") + std::strerror(errno);
      close(fd_);
      fd_ = -1;
    }
  }
  ~VirtualDevice() {
    if (fd_ < 0) return;
    ioctl(fd_, UI_DEV_DESTROY);
    close(fd_);
  }
  bool usable() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  void emit(uint16_t type, uint16_t code, int32_t value) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    (void)!write(fd_, &e, sizeof e);
  }
  void sync() { emit(EV_SYN, SYN_REPORT, 0); }
  void tap(uint16_t key) {
    emit(EV_KEY, key, 1);
    sync();
    emit(EV_KEY, key, 0);
    sync();
  }

 private:
  int fd_ = -1;
  std::string error_;
};

TEST(EvdevListener, CountsWhatAVirtualDeviceTypes) {
  VirtualDevice dev;
  if (!dev.usable()) GTEST_SKIP() << "no usable uinput here (" << dev.error() << ")";
  // The kernel names the node at once; a listener started before it exists
  // would find it only at its next look.
  ASSERT_TRUE(wait_until("the device's node", [] { return readable_input_devices() > 0; }));

  std::mutex mu;
  std::vector<std::string> heard;
  auto say = [&](std::string s) {
    std::lock_guard lock(mu);
    heard.push_back(std::move(s));
  };
  auto listeners = make_evdev_input_listeners();
  auto keyboard =
      listeners->start_keyboard([&](Key k) { say(k == Key::kOther ? "key" : "arrow"); });
  auto mouse = listeners->start_mouse(
      {[&](double x, double y, int b, bool pressed) {
         say((pressed ? "press " : "release ") + std::to_string(int(x)) + "," +
             std::to_string(int(y)) + " b" + std::to_string(b));
       },
       [&](double, double, int, int dy) { say("scroll " + std::to_string(dy)); }});

  dev.tap(KEY_A);
  dev.tap(KEY_LEFT);
  dev.emit(EV_KEY, BTN_LEFT, 1);
  dev.sync();
  dev.emit(EV_REL, REL_X, 60);
  dev.emit(EV_REL, REL_Y, -30);
  dev.sync();
  dev.emit(EV_KEY, BTN_LEFT, 0);
  dev.sync();
  dev.emit(EV_REL, REL_WHEEL, 1);
  dev.sync();

  ASSERT_TRUE(wait_until("all input heard", [&] {
    std::lock_guard lock(mu);
    return heard.size() >= 5;
  }));
  keyboard->stop();
  mouse->stop();
  std::lock_guard lock(mu);
  // The keyboard and the mouse listen on threads of their own: compare each's order.
  std::vector<std::string> keys, pointer;
  for (const auto& h : heard) (h == "key" || h == "arrow" ? keys : pointer).push_back(h);
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "arrow"}));
  ASSERT_EQ(pointer.size(), 3u);
  EXPECT_EQ(pointer[2], "scroll 1");
  // Positions are the device's own, from where it started: only the drag's
  // displacement is meaningful.
  int px = 0, py = 0, rx = 0, ry = 0;
  ASSERT_EQ(std::sscanf(pointer[0].c_str(), "press %d,%d b1", &px, &py), 2) << pointer[0];
  ASSERT_EQ(std::sscanf(pointer[1].c_str(), "release %d,%d b1", &rx, &ry), 2) << pointer[1];
  EXPECT_EQ(rx - px, 60);
  EXPECT_EQ(ry - py, -30);
}

}  // namespace
}  // namespace vk::probes
