#include "http/worker_pool.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "http/answer_writer.h"
#include "http/server.h"

namespace vk::http {
namespace {

void close_socket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

WorkerPool::WorkerPool(Service& service, WriteLimits limits, rest::Pairs default_headers,
                       std::function<void(const std::string&)> closed)
    : service_(service),
      limits_(limits),
      default_headers_(std::move(default_headers)),
      closed_(std::move(closed)) {}

WorkerPool::~WorkerPool() {
  stop();
  join();
}

void WorkerPool::start(std::size_t workers) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i) {
    threads_.emplace_back([this] { work(); });
  }
}

void WorkerPool::submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::stop() {
  stopping_ = true;
  // Under the lock, so that no worker misses the stop between its look at
  // the flag and its wait.
  { std::lock_guard<std::mutex> lock(mu_); }
  ready_.notify_all();
}

void WorkerPool::join() {
  for (auto& t : threads_) t.join();
  threads_.clear();
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& job : jobs_) {
    close_socket(job.fd);
    if (closed_) closed_(job.address);
  }
  jobs_.clear();
}

void WorkerPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    serve(job);
  }
}

void WorkerPool::serve(Job& job) {
  rest::Response answer;
  std::string failure;
  try {
    answer = service_.serve(job.request);
  } catch (const std::exception& e) {
    failure = e.what();
    answer = rest::Response();
    answer.status = 500;
    answer.content_type = "text/plain; charset=utf-8";
    answer.body = "Server Error (500)\n";
  }
  SocketWriter writer(job.fd, limits_, [this] { return stopping_.load(); });
  const WrittenAnswer written =
      write_answer(std::move(answer), job.request, default_headers_, writer);
  if (failure.empty()) failure = written.stream_failure;
  service_.answered({job.request, job.version, written, failure});
  close_socket(job.fd);
  if (closed_) closed_(job.address);
}

}  // namespace vk::http
