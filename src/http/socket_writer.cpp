#include "http/socket_writer.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace vk::http {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting writer looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

}  // namespace

SocketWriter::SocketWriter(int fd, WriteLimits limits, std::function<bool()> stopping)
    : fd_(fd), limits_(limits), stopping_(std::move(stopping)) {}

bool SocketWriter::wait_for_room() {
  const auto now = Clock::now();
  if (!until_) until_ = now + limits_.answer_deadline;
  const auto until = std::min(*until_, now + limits_.io_timeout);
  for (;;) {
    if (stopping_ && stopping_()) return false;
    const auto at = Clock::now();
    if (at >= until) return false;
    const auto slice =
        std::min(kStopCheck, std::chrono::ceil<std::chrono::milliseconds>(until - at));
    pollfd p{fd_, POLLOUT, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(slice.count()));
    if (rc > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0;
    if (rc < 0 && errno != EINTR) return false;
  }
}

bool SocketWriter::write(std::string_view bytes) {
  while (!broken_ && !bytes.empty()) {
    if (!wait_for_room()) {
      broken_ = true;
      break;
    }
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      broken_ = true;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return !broken_;
}

}  // namespace vk::http
