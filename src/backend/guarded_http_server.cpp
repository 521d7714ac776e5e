#include "backend/guarded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
// per-operation time-out. The request line and headers must arrive within a
// deadline; the body, once begin_body() was called, must bring a least number
// of bytes in each window; the answer must be taken within a deadline from
// its first write.
// Invariant: bytes in buffer_[begin_, end_) were received and not yet read.
class DeadlineStream : public httplib::Stream {
 public:
  struct Timing {
    std::chrono::milliseconds read_timeout;
    std::chrono::milliseconds write_timeout;
    std::chrono::milliseconds header_deadline;
    std::size_t body_min_rate;  // bytes per second
    std::chrono::milliseconds body_rate_window;
    std::chrono::milliseconds answer_deadline;
  };

  DeadlineStream(int sock, Timing timing, std::function<bool()> stopping)
      : sock_(sock),
        timing_(timing),
        stopping_(std::move(stopping)),
        header_until_(Clock::now() + timing.header_deadline),
        window_quota_(static_cast<std::uint64_t>(timing.body_min_rate) *
                      static_cast<std::uint64_t>(timing.body_rate_window.count()) / 1000) {}

  // Waits up to `wait` for the first bytes of a request.
  bool wait_for_request(std::chrono::milliseconds wait) const {
    return wait_for(POLLIN, wait, header_until_);
  }

  // The headers are in: from now on the body's rate counts, not the
  // header deadline.
  void begin_body() {
    in_body_ = true;
    window_end_ = Clock::now() + timing_.body_rate_window;
    window_bytes_ = 0;
  }

  bool is_readable() const override {
    return begin_ < end_ || wait_for(POLLIN, timing_.read_timeout, read_deadline());
  }
  bool is_writable() const override {
    return wait_for(POLLOUT, timing_.write_timeout, write_deadline());
  }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!wait_for(POLLIN, timing_.read_timeout, read_deadline())) return -1;
      // The library reads headers a byte at a time: a buffer takes what has
      // come. A body is read in large pieces, straight into the library's.
      if (size >= sizeof buffer_) return received(::recv(sock_, ptr, size, 0));
      ssize_t n = received(::recv(sock_, buffer_, sizeof buffer_, 0));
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
    // Only what fits now: the library hands over a whole body at once, and a
    // blocking send of it would wait for a slow reader past any deadline.
    ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address_of(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address_of(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t received(ssize_t n) {
    if (n > 0) window_bytes_ += static_cast<std::uint64_t>(n);
    return n;
  }

  // Until when the next read may wait: the header deadline, or, in the
  // body, the end of the current window while its quota is not met (no
  // bound once it is). A window whose quota was met is followed by the next.
  Clock::time_point read_deadline() const {
    if (!in_body_) return header_until_;
    const auto now = Clock::now();
    if (now >= window_end_ && window_bytes_ >= window_quota_) {
      window_end_ = now + timing_.body_rate_window;
      window_bytes_ = 0;
    }
    return window_bytes_ >= window_quota_ ? Clock::time_point::max() : window_end_;
  }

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
  Clock::time_point header_until_;
  const std::uint64_t window_quota_;
  bool in_body_ = false;
  // The current window of the body and the bytes received in it; moved on
  // by the const waits, hence mutable.
  mutable Clock::time_point window_end_;
  mutable std::uint64_t window_bytes_ = 0;
  mutable std::optional<Clock::time_point> write_until_;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

}  // namespace

GuardedHttpServer& GuardedHttpServer::set_header_deadline(std::chrono::milliseconds d) {
  header_deadline_ = d;
  return *this;
}

GuardedHttpServer& GuardedHttpServer::set_body_min_rate(std::size_t bytes_per_second,
                                                        std::chrono::milliseconds window) {
  body_min_rate_ = bytes_per_second;
  body_rate_window_ = window;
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
                         header_deadline_, body_min_rate_, body_rate_window_, answer_deadline_},
                        [this] { return svr_sock_ == INVALID_SOCKET; });
  bool served = false;
  // A connection that sends nothing (a browser's preconnect) is kept no longer
  // than an idle kept-alive one would be.
  if (stream.wait_for_request(std::chrono::seconds(keep_alive_timeout_sec_))) {
    bool closed = false;
    served = process_request(stream, true, closed,
                             [&stream](httplib::Request&) { stream.begin_body(); });
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace vk::backend
