// The workers of a server: each takes a whole request from the queue, has
// the service answer it and writes the answer to its connection, then
// closes it.
//
// Thread rule: submit() and stop() from any thread; start() and join() from
// the thread that runs the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/socket_writer.h"
#include "rest/http.h"

namespace vk::http {

class Service;

// A whole request waiting for a worker, with its open connection.
struct Job {
  int fd = -1;
  std::string address;
  std::string version;
  rest::Request request;
};

class WorkerPool {
 public:
  // `closed` is told the address of each connection a worker closed.
  WorkerPool(Service& service, WriteLimits limits, rest::Pairs default_headers,
             std::function<void(const std::string& address)> closed);
  ~WorkerPool();

  void start(std::size_t workers);
  void submit(Job job);
  // Workers finish the request they serve (their writes end at once) and
  // take no other; the requests still queued are closed unanswered.
  void stop();
  void join();
  // Whether stop() was called: what long waits of the server look at.
  bool stopping() const { return stopping_; }

 private:
  void work();
  void serve(Job& job);

  Service& service_;
  const WriteLimits limits_;
  const rest::Pairs default_headers_;
  const std::function<void(const std::string&)> closed_;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;  // guarded by mu_
  std::vector<std::thread> threads_;
};

}  // namespace vk::http
