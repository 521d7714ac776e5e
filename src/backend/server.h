// The local HTTP server: 127.0.0.1 only, one request per connection.
//
// One loop thread reads every request; a pool of workers serves them. They behave as if
// served one at a time where it matters: reads run side by side, each on a
// snapshot of the database; writes run one at a time, in one order; a request
// that rewrites the database wholesale runs alone (Dispatcher, RequestGate).
// A long request (a year's analysis, a training) therefore never holds up the
// watchers' record posts.
//
// Thread rule: run() blocks on the calling thread until stop() is called from
// another thread; stop() may be called at any time, also before run().
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/paths.h"

namespace vk::backend {

// Requests served at once. Reading a request holds none of them (the
// server's loop reads every request whole first); each runs an endpoint and
// writes its answer.
inline constexpr std::size_t kServerWorkers = 32;

class Server {
 public:
  // `clock` is what the endpoints read the time from (a test's own); it must
  // outlive the server.
  explicit Server(AppPaths paths, const Clock& clock = system_clock());
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1:port (port 0 picks a free one) and listens with a queue
  // of 128 connections; connections made before run() wait in it. Answers
  // false, with the reason in *error, when the port cannot be bound.
  bool bind(int port, std::string* error);
  // The bound port.
  int port() const;
  const AppPaths& paths() const;
  // Serves until stop(). Requires a successful bind().
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Logs the start line, binds and serves on the calling thread until
// server.stop(); a port that cannot be bound is reported on standard error and
// the call returns (the rest of the program keeps running without a server).
void server_start(Server& server, int port);

}  // namespace vk::backend
