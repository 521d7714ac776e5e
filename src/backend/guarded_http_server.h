// The HTTP server of the server library, with a connection handling of its
// own that no client can stall: a request's line and headers must arrive
// within a deadline, its body must keep arriving at a least rate, an answer
// must be taken within a deadline, and a stopping server leaves its
// connections at once instead of waiting for their clients.
//
// The library's own handling only bounds each single read and write: a client
// that sends one byte every few seconds, or reads one every few seconds,
// holds a connection thread for as long as it likes, and stop() waits for it.
// A body is bounded by a rate rather than a deadline, so that the largest
// upload allowed arrives however long it takes at that rate, while a client
// that trickles is cut off within one window.
//
// Each connection carries one request (the answer closes it).
// Thread rule: as for httplib::Server; the deadlines are set before listening.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace vk::backend {

class GuardedHttpServer : public httplib::Server {
 public:
  // How long a connection may take to deliver its request line and headers,
  // from the moment it is taken up.
  static constexpr std::chrono::milliseconds kHeaderDeadline{30000};
  // The least a body must bring once the headers are in: at least
  // kBodyMinRate bytes a second, counted over each window of kBodyRateWindow
  // in turn; each single read may besides wait the read time-out. A body
  // sent over loopback, even from a loaded machine, brings far more.
  static constexpr std::size_t kBodyMinRate = 256 * 1024;
  static constexpr std::chrono::milliseconds kBodyRateWindow{10000};
  // How long a client may take to read its whole answer. A year of records
  // is read within seconds over loopback.
  static constexpr std::chrono::milliseconds kAnswerDeadline{120000};

  GuardedHttpServer& set_header_deadline(std::chrono::milliseconds d);
  GuardedHttpServer& set_body_min_rate(std::size_t bytes_per_second,
                                       std::chrono::milliseconds window);
  GuardedHttpServer& set_answer_deadline(std::chrono::milliseconds d);

 private:
  bool process_and_close_socket(socket_t sock) override;
  std::chrono::milliseconds header_deadline_ = kHeaderDeadline;
  std::size_t body_min_rate_ = kBodyMinRate;
  std::chrono::milliseconds body_rate_window_ = kBodyRateWindow;
  std::chrono::milliseconds answer_deadline_ = kAnswerDeadline;
};

}  // namespace vk::backend
