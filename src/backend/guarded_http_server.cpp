#include "backend/guarded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace vk::backend {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

std::chrono::milliseconds seconds_and_micros(time_t sec, time_t usec) {
  return std::chrono::milliseconds(sec * 1000 + usec / 1000);
}

void address_of(int sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

// A socket stream whose reads and writes each wait at most the library's
// per-operation time-out, and all together at most a deadline per direction.
// Invariant: bytes in buffer_[begin_, end_) were received and not yet read.
class DeadlineStream : public httplib::Stream {
 public:
  struct Timing {
    std::chrono::milliseconds read_timeout;
    std::chrono::milliseconds write_timeout;
    std::chrono::milliseconds request_deadline;
    std::chrono::milliseconds answer_deadline;
  };

  DeadlineStream(int sock, Timing timing, std::function<bool()> stopping)
      : sock_(sock),
        timing_(timing),
        stopping_(std::move(stopping)),
        read_until_(Clock::now() + timing.request_deadline) {}

  // Waits up to `wait` for the first bytes of a request.
  bool wait_for_request(std::chrono::milliseconds wait) const {
    return wait_for(POLLIN, wait, read_until_);
  }

  bool is_readable() const override {
    return begin_ < end_ || wait_for(POLLIN, timing_.read_timeout, read_until_);
  }
  bool is_writable() const override {
    return wait_for(POLLOUT, timing_.write_timeout, write_deadline());
  }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!wait_for(POLLIN, timing_.read_timeout, read_until_)) return -1;
      // The library reads headers a byte at a time: fill a buffer instead.
      ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, end_ - begin_);
    std::copy(buffer_ + begin_, buffer_ + begin_ + n, ptr);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!wait_for(POLLOUT, timing_.write_timeout, write_deadline())) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address_of(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address_of(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // The answer's deadline runs from its first write.
  Clock::time_point write_deadline() const {
    if (!write_until_) write_until_ = Clock::now() + timing_.answer_deadline;
    return *write_until_;
  }

  // Waits until the socket is ready for `events`, for at most `timeout` and
  // not beyond `deadline`; false as soon as the server stops.
  bool wait_for(short events, std::chrono::milliseconds timeout, Clock::time_point deadline) const {
    const auto until = std::min(deadline, Clock::now() + timeout);
    for (;;) {
      if (stopping_()) return false;
      const auto now = Clock::now();
      if (now >= until) return false;
      const auto slice =
          std::min(kStopCheck, std::chrono::ceil<std::chrono::milliseconds>(until - now));
      pollfd p{sock_, events, 0};
      int rc = ::poll(&p, 1, static_cast<int>(slice.count()));
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) return false;
    }
  }

  int sock_;
  Timing timing_;
  std::function<bool()> stopping_;
  Clock::time_point read_until_;
  mutable std::optional<Clock::time_point> write_until_;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace

GuardedHttpServer& GuardedHttpServer::set_request_deadline(std::chrono::milliseconds d) {
  request_deadline_ = d;
  return *this;
}

GuardedHttpServer& GuardedHttpServer::set_answer_deadline(std::chrono::milliseconds d) {
  answer_deadline_ = d;
  return *this;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  DeadlineStream stream(sock,
                        {seconds_and_micros(read_timeout_sec_, read_timeout_usec_),
                         seconds_and_micros(write_timeout_sec_, write_timeout_usec_),
                         request_deadline_, answer_deadline_},
                        [this] { return svr_sock_ == INVALID_SOCKET; });
  bool served = false;
  // A connection that sends nothing (a browser's preconnect) is kept no longer
  // than an idle kept-alive one would be.
  if (stream.wait_for_request(std::chrono::seconds(keep_alive_timeout_sec_))) {
    bool closed = false;
    served = process_request(stream, true, closed, nullptr);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace vk::backend
