// The activity listener of desktops that only tell whether the user is
// active (idle_source.h).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/logging.h"
#include "probes/idle_source.h"

namespace vk::probes {
namespace {

class SilentListener final : public InputListener {
 public:
  void stop() override {}
};

class IdleLookListener final : public InputListener {
 public:
  IdleLookListener(IdleSourceFactory make_source, std::unique_ptr<IdleSource> source,
                   ActivityCallback on_activity, std::chrono::milliseconds interval)
      : make_source_(std::move(make_source)),
        source_(std::move(source)),
        on_activity_(std::move(on_activity)),
        interval_(interval),
        thread_([this] { run(); }) {}
  ~IdleLookListener() override { stop(); }

  void stop() override {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    cv_.notify_all();
    std::lock_guard join_lock(join_mu_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    auto log = log::get_logger("awatch.idle");
    bool warned = false;
    while (true) {
      bool active = false;
      try {
        if (!source_) source_ = make_source_();
        active = source_->user_active();
        warned = false;
      } catch (const std::exception& e) {
        // A desktop that stopped answering is asked anew at the next look;
        // meanwhile the user counts as idle.
        source_.reset();
        if (!warned) log->warn("the desktop's idle signal is lost: {}", e.what());
        warned = true;
      }
      if (active && on_activity_) on_activity_();
      std::unique_lock lock(mu_);
      if (cv_.wait_for(lock, interval_, [this] { return stopping_; })) return;
    }
  }

  IdleSourceFactory make_source_;
  std::unique_ptr<IdleSource> source_;  // the thread's only
  ActivityCallback on_activity_;
  const std::chrono::milliseconds interval_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;  // guarded by mu_
  std::mutex join_mu_;     // serialises stop()
  std::thread thread_;     // last: starts once everything above is made
};

class IdleInputListeners final : public InputListeners {
 public:
  IdleInputListeners(IdleSourceFactory make_source, std::chrono::milliseconds interval)
      : make_source_(std::move(make_source)), interval_(interval) {}

  std::unique_ptr<InputListener> start_mouse(MouseCallbacks) override {
    return std::make_unique<SilentListener>();
  }
  std::unique_ptr<InputListener> start_keyboard(KeyCallback) override {
    return std::make_unique<SilentListener>();
  }
  std::unique_ptr<InputListener> start_activity(ActivityCallback on_activity) override {
    // Made here, so that a desktop without the signal fails the start.
    auto source = make_source_();
    return std::make_unique<IdleLookListener>(make_source_, std::move(source),
                                              std::move(on_activity), interval_);
  }

 private:
  IdleSourceFactory make_source_;
  const std::chrono::milliseconds interval_;
};

}  // namespace

std::unique_ptr<InputListeners> make_idle_input_listeners(IdleSourceFactory make_source,
                                                          std::chrono::milliseconds interval) {
  return std::make_unique<IdleInputListeners>(std::move(make_source), interval);
}

}  // namespace vk::probes
