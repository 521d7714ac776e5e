// The HTTP server of the server library, with a connection handling of its
// own that no client can stall: a request must arrive in full within a total
// deadline, an answer must be taken within one, and a stopping server leaves
// its connections at once instead of waiting for their clients.
//
// The library's own handling only bounds each single read and write: a client
// that sends one byte every few seconds, or reads one every few seconds,
// holds a connection thread for as long as it likes, and stop() waits for it.
//
// Each connection carries one request (the answer closes it).
// Thread rule: as for httplib::Server; the deadlines are set before listening.
#pragma once

#include <httplib.h>

#include <chrono>

namespace vk::backend {

class GuardedHttpServer : public httplib::Server {
 public:
  // How long a connection may take to deliver its whole request, from the
  // moment it is taken up (request line, headers and body). Loopback clients
  // send even the largest upload within seconds.
  static constexpr std::chrono::milliseconds kRequestDeadline{30000};
  // How long a client may take to read its whole answer. A year of records
  // is read within seconds over loopback.
  static constexpr std::chrono::milliseconds kAnswerDeadline{120000};

  GuardedHttpServer& set_request_deadline(std::chrono::milliseconds d);
  GuardedHttpServer& set_answer_deadline(std::chrono::milliseconds d);

 private:
  bool process_and_close_socket(socket_t sock) override;
  std::chrono::milliseconds request_deadline_ = kRequestDeadline;
  std::chrono::milliseconds answer_deadline_ = kAnswerDeadline;
};

}  // namespace vk::backend
