// The HTTP/1.1 server beneath both of the program's servers: one request per
// connection, read by an event loop, answered by a pool of workers.
//
// One loop thread accepts connections and reads every request's line,
// headers and body as they arrive (request_reader.h), so a client that
// sends slowly holds no worker: a thousand of them cost a thousand sockets
// and nothing else. The loop holds each connection to deadlines: its line
// and headers must arrive within header_deadline of its acceptance, and its
// body must then keep arriving at body_min_rate bytes a second, counted over
// each body_rate_window in turn. Once the head is in, the service decides
// (admit) whether the request is taken and how its body is held; a refusal
// is answered by the loop itself and no byte of its body is kept. A whole
// request goes to a worker, which runs the service and writes its answer
// (answer_writer.h), each wait for the client bounded by io_timeout and the
// whole answer by answer_deadline. Connections beyond max_connections wait
// in the listen queue; a client address with max_connections_per_address
// open is refused further ones until one closes.
//
// Thread rule: bind() before run(); run() blocks on the calling thread until
// stop(), which may be called from any thread at any time, also before
// run(). Stopping ends every connection at once (workers finish the request
// they run; their writes end at once); nothing waits for a client.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "http/answer_writer.h"
#include "http/request_reader.h"
#include "http/socket_writer.h"
#include "rest/http.h"

namespace vk::http {

struct ServerOptions {
  std::string address = "127.0.0.1";
  // Connections not yet accepted that the system queues.
  int backlog = 128;
  // Requests served at once.
  std::size_t workers = 8;
  std::chrono::milliseconds header_deadline{30000};
  std::size_t body_min_rate = 256 * 1024;  // bytes a second
  std::chrono::milliseconds body_rate_window{10000};
  WriteLimits write;
  // Connections open at once (within the process's limit of open files);
  // 0 for no limit of a client address.
  std::size_t max_connections = 4096;
  std::size_t max_connections_per_address = 0;
  // The request line and headers together.
  std::size_t header_limit = 64 * 1024;
  // Headers of every answer (an answer's own header of the same name wins).
  rest::Pairs default_headers;
};

// What is known of a request when its answer is logged.
struct Exchange {
  const rest::Request& request;  // method and target may be empty for a malformed one
  const std::string& version;
  const WrittenAnswer& answer;
  // Why the request was refused before it reached the service, or why its
  // answer broke off; empty otherwise.
  const std::string& failure;
};

// Whatever a server serves.
class Service {
 public:
  struct Admission {
    std::optional<rest::Response> refusal;
    BodyPlan body;
  };

  virtual ~Service() = default;
  // On the loop thread, once a request's head is in (its body is not read
  // yet): a refusal, or how its body is taken. Must not block.
  virtual Admission admit(const rest::Request& head) = 0;
  // On a worker, the whole request read. An exception becomes a bare 500.
  virtual rest::Response serve(rest::Request& request) = 0;
  // After every answer, refusals of the loop included, on the thread that
  // wrote it.
  virtual void answered(const Exchange&) {}
};

class Server {
 public:
  Server(ServerOptions options, Service& service);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the address and `port` (0 picks a free one; address reuse only: a
  // port another program listens on fails) and listens; connections made
  // before run() wait in the queue. False, with the reason in *error, when
  // it cannot.
  bool bind(int port, std::string* error);
  // The bound port.
  int port() const;
  const ServerOptions& options() const;
  // Serves until stop(). Requires a successful bind().
  void run();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vk::http
