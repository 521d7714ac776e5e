// The audio probe of Linux desktops, through the PulseAudio client library
// (served by PulseAudio itself or by PipeWire's pulse server): sound is in use
// when a sink (an output) or a source that is not the monitor of a sink (an
// input) is RUNNING, that is, some stream plays into it or records from it.
//
// The probe keeps its connection between calls and connects again after a
// failure; it never starts a sound server.
#include "probes/audio_probe.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>

namespace vk::probes {
namespace {

class PulseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How long one question may take before it counts as a failure.
constexpr auto kTimeout = std::chrono::seconds(2);

class PulseAudioProbe final : public AudioProbe {
 public:
  ~PulseAudioProbe() override { disconnect(); }

  bool is_audio_active() override {
    try {
      if (context_ == nullptr) connect();
      const bool active = any_running();
      last_error_.clear();
      return active;
    } catch (const PulseError& e) {
      disconnect();
      report(e.what());
      return false;
    }
  }

 private:
  // A failure that lasts is printed once, not at every poll.
  void report(const std::string& text) {
    if (text == last_error_) return;
    last_error_ = text;
    std::cout << "Error: " << text << std::endl;
  }

  void connect() {
    loop_ = pa_mainloop_new();
    if (loop_ == nullptr) throw PulseError("cannot create a PulseAudio main loop");
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Ve-Karo audio probe");
    if (context_ == nullptr) throw PulseError("cannot create a PulseAudio context");
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      throw PulseError(context_error("cannot connect to the sound server"));
    }
    run_until([this] {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (!PA_CONTEXT_IS_GOOD(state)) {
        throw PulseError(context_error("cannot connect to the sound server"));
      }
      return state == PA_CONTEXT_READY;
    });
  }

  void disconnect() {
    if (context_ != nullptr) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_ != nullptr) {
      pa_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  struct Query {
    bool done = false;
    bool running = false;
    bool failed = false;
  };

  bool any_running() {
    Query sinks;
    wait_for(pa_context_get_sink_info_list(
                 context_,
                 [](pa_context*, const pa_sink_info* info, int eol, void* user) {
                   auto* q = static_cast<Query*>(user);
                   if (eol < 0) q->failed = true;
                   if (eol != 0) {
                     q->done = true;
                   } else if (info->state == PA_SINK_RUNNING) {
                     q->running = true;
                   }
                 },
                 &sinks),
             sinks);
    if (sinks.running) return true;
    Query sources;
    wait_for(pa_context_get_source_info_list(
                 context_,
                 [](pa_context*, const pa_source_info* info, int eol, void* user) {
                   auto* q = static_cast<Query*>(user);
                   if (eol < 0) q->failed = true;
                   if (eol != 0) {
                     q->done = true;
                   } else if (info->state == PA_SOURCE_RUNNING &&
                              info->monitor_of_sink == PA_INVALID_INDEX) {
                     q->running = true;
                   }
                 },
                 &sources),
             sources);
    return sources.running;
  }

  void wait_for(pa_operation* op, Query& q) {
    if (op == nullptr) throw PulseError(context_error("the sound server refused a question"));
    try {
      run_until([&] {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
          throw PulseError(context_error("the connection to the sound server was lost"));
        }
        return q.done;
      });
    } catch (...) {
      pa_operation_cancel(op);
      pa_operation_unref(op);
      throw;
    }
    pa_operation_unref(op);
    if (q.failed) throw PulseError(context_error("the sound server could not list its devices"));
  }

  // Runs the main loop until `done` answers true or the time is up.
  template <typename Done>
  void run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) throw PulseError("the sound server did not answer in time");
      if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
          pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
        throw PulseError("the PulseAudio main loop failed");
      }
    }
  }

  std::string context_error(const std::string& what) const {
    return what + ": " + pa_strerror(pa_context_errno(context_));
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::string last_error_;  // the failure last printed; empty after a success
};

}  // namespace

std::unique_ptr<AudioProbe> make_audio_probe() { return std::make_unique<PulseAudioProbe>(); }

}  // namespace vk::probes
