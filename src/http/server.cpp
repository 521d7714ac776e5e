#include "http/server.h"

#include "http/connection_counts.h"
#include "http/worker_pool.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vk::http {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often the loop looks at the deadlines of its connections.
constexpr auto kDeadlineCheck = 100ms;
// How long a refused client may go on sending before its connection closes:
// long enough for it to read the refusal rather than a reset.
constexpr auto kDrainTime = 2s;
constexpr std::size_t kReadPiece = 64 * 1024;
// At most this much is read from one connection in one turn of the loop, so
// that one fast upload does not keep the others waiting.
constexpr std::size_t kReadPerTurn = 1024 * 1024;
// Open files kept for everything but connections (the database, logs,
// spool files).
constexpr std::size_t kReservedFiles = 256;

std::string address_of(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text,
                sizeof text);
  }
  return text;
}

// The open-file limit raised to what the system allows; answers it.
std::size_t raise_open_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
  if (lim.rlim_cur < lim.rlim_max) {
    rlimit want = lim;
    want.rlim_cur = lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &want) == 0) lim = want;
  }
  return lim.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(1) << 20
                                       : static_cast<std::size_t>(lim.rlim_cur);
}

class StringSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

void close_socket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace

struct Server::Impl {
  Impl(ServerOptions o, Service& s)
      : options(std::move(o)),
        service(s),
        pool(s, options.write, options.default_headers,
             [this](const std::string& address) { counts->closed(address); }) {}

  // A connection while the loop reads its request or writes its refusal.
  struct Connection {
    int fd = -1;
    std::string address;
    RequestReader reader;
    Clock::time_point header_until;
    // The body's current window and the body bytes before it.
    Clock::time_point window_end;
    std::uint64_t window_start = 0;
    enum class Phase { kReading, kRefusing, kDraining } phase = Phase::kReading;
    std::string out;  // the refusal still to send
    Clock::time_point drain_until;
    Connection(int socket, std::string from, std::size_t header_limit, int port)
        : fd(socket), address(from), reader(header_limit, std::move(from), port) {}
  };

  ServerOptions options;
  Service& service;
  WorkerPool pool;
  std::unique_ptr<ConnectionCounts> counts;  // made by bind()
  int listen_fd = -1;
  int bound_port = 0;
  int epoll_fd = -1;
  int wake_fd = -1;
  std::atomic<bool> stopping{false};

  // Loop thread only.
  std::unordered_map<int, std::unique_ptr<Connection>> connections;
  bool accepting = true;

  void wake() {
    if (wake_fd < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
  }

  void watch(int fd, std::uint32_t events, int op) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_fd, op, fd, &ev);
  }

  void drop(Connection& c) {
    ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
    close_socket(c.fd);
    const std::string address = c.address;
    connections.erase(c.fd);
    counts->closed(address);
  }

  void accept_all() {
    while (accepting) {
      if (counts->full()) {
        // The rest waits in the listen queue until a connection closes.
        watch(listen_fd, 0, EPOLL_CTL_MOD);
        accepting = false;
        return;
      }
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      const int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or a connection gone before it was taken
      std::string address = address_of(addr);
      if (!counts->open(address)) {
        ::close(fd);  // this address has its share open
        continue;
      }
      auto c =
          std::make_unique<Connection>(fd, std::move(address), options.header_limit, bound_port);
      c->header_until = Clock::now() + options.header_deadline;
      watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
      connections.emplace(fd, std::move(c));
    }
  }

  void resume_accepting() {
    if (accepting || counts->full()) return;
    accepting = true;
    watch(listen_fd, EPOLLIN, EPOLL_CTL_MOD);
    accept_all();
  }

  void refuse(Connection& c, rest::Response answer, const std::string& why) {
    StringSink sink;
    const std::string version = c.reader.version();
    const WrittenAnswer written =
        write_answer(std::move(answer), c.reader.request(), options.default_headers, sink);
    service.answered({c.reader.request(), version, written, why});
    c.out = std::move(sink.text);
    c.phase = Connection::Phase::kRefusing;
    c.drain_until = Clock::now() + options.write.io_timeout;
    watch(c.fd, EPOLLIN | EPOLLOUT | EPOLLRDHUP, EPOLL_CTL_MOD);
    send_refusal(c);
  }

  // Sends what it can of the refusal; once sent, stops sending and reads
  // what the client still sends for a moment, so that the client reads the
  // refusal instead of a reset.
  void send_refusal(Connection& c) {
    while (!c.out.empty()) {
      const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        drop(c);
        return;
      }
      c.out.erase(0, static_cast<std::size_t>(n));
    }
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Connection::Phase::kDraining;
    c.drain_until = Clock::now() + kDrainTime;
    watch(c.fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
  }

  // Moves a connection's request on as far as its bytes allow.
  void advance(Connection& c) {
    RequestReader& r = c.reader;
    if (r.stage() == RequestReader::Stage::kAdmit) {
      Service::Admission admission;
      try {
        admission = service.admit(r.request());
      } catch (const std::exception& e) {
        rest::Response failed;
        failed.status = 500;
        failed.content_type = "text/plain; charset=utf-8";
        failed.body = "Server Error (500)\n";
        refuse(c, std::move(failed), std::string("admission failed: ") + e.what());
        return;
      }
      if (admission.refusal) {
        refuse(c, std::move(*admission.refusal), "refused before its body");
        return;
      }
      r.admit(admission.body);
      c.window_end = Clock::now() + options.body_rate_window;
      c.window_start = r.body_bytes();
      if (r.stage() == RequestReader::Stage::kBody && r.expects_continue()) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        const ssize_t n =
            ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n != static_cast<ssize_t>(kContinue.size())) {
          drop(c);
          return;
        }
      }
    }
    if (r.stage() == RequestReader::Stage::kFailed) {
      if (r.request().method.empty() && r.failure() == "closed before sending a request") {
        drop(c);  // a connection that never asked anything (a browser's preconnect)
        return;
      }
      refuse(c, r.refusal(), r.failure());
      return;
    }
    if (r.stage() == RequestReader::Stage::kDone) hand_over(c);
  }

  void hand_over(Connection& c) {
    ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
    Job job{c.fd, c.address, c.reader.version(), c.reader.take_request()};
    connections.erase(c.fd);
    pool.submit(std::move(job));
  }

  void on_readable(Connection& c) {
    char buf[kReadPiece];
    std::size_t taken = 0;
    while (taken < kReadPerTurn) {
      const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        if (errno == EINTR) continue;
        drop(c);
        return;
      }
      if (n == 0) {
        if (c.phase == Connection::Phase::kDraining) {
          drop(c);
          return;
        }
        if (c.phase == Connection::Phase::kRefusing) {
          watch(c.fd, EPOLLOUT, EPOLL_CTL_MOD);  // nothing more to read
          return;
        }
        c.reader.end_of_input();
        advance(c);
        return;
      }
      taken += static_cast<std::size_t>(n);
      if (c.phase != Connection::Phase::kReading) continue;  // a refused body
      c.reader.feed(std::string_view(buf, static_cast<std::size_t>(n)));
      const auto stage = c.reader.stage();
      if (stage == RequestReader::Stage::kHead || stage == RequestReader::Stage::kBody) continue;
      advance(c);
      return;  // the connection may be gone, answered or refused
    }
  }

  // Closes the connections past their deadlines.
  void check_deadlines() {
    const auto now = Clock::now();
    const std::uint64_t quota = static_cast<std::uint64_t>(options.body_min_rate) *
                                static_cast<std::uint64_t>(options.body_rate_window.count()) / 1000;
    std::vector<Connection*> late;
    for (auto& [fd, c] : connections) {
      switch (c->phase) {
        case Connection::Phase::kReading: {
          const auto stage = c->reader.stage();
          if (stage == RequestReader::Stage::kBody) {
            if (now < c->window_end) break;
            if (c->reader.body_bytes() - c->window_start < quota) {
              late.push_back(c.get());
            } else {
              c->window_end = now + options.body_rate_window;
              c->window_start = c->reader.body_bytes();
            }
          } else if (now >= c->header_until) {
            late.push_back(c.get());
          }
          break;
        }
        case Connection::Phase::kRefusing:
        case Connection::Phase::kDraining:
          if (now >= c->drain_until) late.push_back(c.get());
          break;
      }
    }
    for (Connection* c : late) drop(*c);
  }

  void loop() {
    epoll_event events[256];
    auto next_check = Clock::now() + kDeadlineCheck;
    while (!stopping) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_check - Clock::now());
      const int n = ::epoll_wait(epoll_fd, events, 256,
                                 static_cast<int>(std::max<std::int64_t>(0, wait.count())));
      for (int i = 0; i < n && !stopping; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wake_fd) {
          std::uint64_t count;
          [[maybe_unused]] auto r = ::read(wake_fd, &count, sizeof count);
          resume_accepting();
          continue;
        }
        if (fd == listen_fd) {
          accept_all();
          continue;
        }
        auto it = connections.find(fd);
        if (it == connections.end()) continue;
        Connection& c = *it->second;
        if (events[i].events & EPOLLOUT && c.phase == Connection::Phase::kRefusing) {
          send_refusal(c);
          if (connections.find(fd) == connections.end()) continue;
        }
        if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP | EPOLLRDHUP)) on_readable(c);
      }
      if (Clock::now() >= next_check) {
        check_deadlines();
        resume_accepting();
        next_check = Clock::now() + kDeadlineCheck;
      }
    }
  }

  void close_all() {
    for (auto& [fd, c] : connections) {
      close_socket(fd);
      counts->closed(c->address);
    }
    connections.clear();
  }
};

Server::Server(ServerOptions options, Service& service)
    : impl_(std::make_unique<Impl>(std::move(options), service)) {
  impl_->epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  impl_->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (impl_->epoll_fd < 0 || impl_->wake_fd < 0) {
    throw std::runtime_error(std::string("cannot make the server's loop: ") + std::strerror(errno));
  }
}

Server::~Server() {
  stop();
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
  if (impl_->epoll_fd >= 0) ::close(impl_->epoll_fd);
  if (impl_->wake_fd >= 0) ::close(impl_->wake_fd);
}

bool Server::bind(int port_number, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
    impl_->listen_fd = -1;
    return false;
  };
  const auto& o = impl_->options;
  const std::string port = std::to_string(port_number);
  const std::string where = o.address + ":" + port;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(o.address.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
    return fail("cannot bind " + where + ": not an address of this host");
  }
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ::freeaddrinfo(found);
    return fail("cannot bind " + where + ": " + std::strerror(errno));
  }
  impl_->listen_fd = fd;
  // Address reuse only: a port another program listens on must fail to bind.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const int rc = ::bind(fd, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);
  if (rc != 0 || ::listen(fd, o.backlog) != 0) {
    return fail("cannot bind " + where + ": " + std::strerror(errno));
  }
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  impl_->bound_port = addr.ss_family == AF_INET6
                          ? ntohs(reinterpret_cast<sockaddr_in6&>(addr).sin6_port)
                          : ntohs(reinterpret_cast<sockaddr_in&>(addr).sin_port);
  const std::size_t files = raise_open_file_limit();
  impl_->counts = std::make_unique<ConnectionCounts>(
      std::max<std::size_t>(
          1, std::min(o.max_connections, files > kReservedFiles ? files - kReservedFiles : 1)),
      o.max_connections_per_address, [s = impl_.get()] { s->wake(); });
  return true;
}

int Server::port() const { return impl_->bound_port; }

const ServerOptions& Server::options() const { return impl_->options; }

void Server::run() {
  Impl& s = *impl_;
  if (s.listen_fd < 0) return;
  s.watch(s.wake_fd, EPOLLIN, EPOLL_CTL_ADD);
  s.watch(s.listen_fd, EPOLLIN, EPOLL_CTL_ADD);
  s.pool.start(s.options.workers);
  s.loop();
  // Clients queued on the socket get a refused connection, not silence.
  ::close(s.listen_fd);
  s.listen_fd = -1;
  s.pool.stop();
  s.pool.join();
  s.close_all();
}

void Server::stop() {
  impl_->stopping = true;
  impl_->wake();
  impl_->pool.stop();
}

}  // namespace vk::http
