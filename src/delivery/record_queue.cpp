#include "delivery/record_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/files.h"
#include "common/logging.h"

namespace vk::delivery {
namespace fs = std::filesystem;
namespace {

std::string errno_text(int err) { return std::strerror(err); }

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A new or renamed directory entry is durable only once its folder is synced.
void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string start_of(const std::string& line) {
  try {
    auto j = Json::parse(line);
    auto it = j.find("start_time");
    if (it != j.end() && it->is_string()) return it->get<std::string>();
  } catch (const Json::exception&) {
  }
  return "?";
}

}  // namespace

RecordQueue::RecordQueue(fs::path file, std::size_t max_records)
    : file_(std::move(file)),
      max_records_(std::max<std::size_t>(1, max_records)),
      log_(log::get_logger("awatch.queue")) {
  std::lock_guard lock(mu_);
  open_locked();
}

RecordQueue::~RecordQueue() {
  std::lock_guard lock(mu_);
  close_append_fd_locked();
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

void RecordQueue::open_locked() {
  if (file_.empty()) return;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) {
    log_->error("cannot create the folder of the delivery queue {}: {}; records wait in memory",
                file_.string(), ec.message());
    return;
  }
  fs::path lock_path = file_;
  lock_path += ".lock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    log_->error("cannot open {}: {}; records wait in memory", lock_path.string(),
                errno_text(errno));
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    log_->error("the delivery queue {} is in use by another run; records wait in memory",
                file_.string());
    ::close(fd);
    return;
  }
  lock_fd_ = fd;
  load_locked();
}

void RecordQueue::load_locked() {
  std::string content;
  if (fs::exists(file_)) {
    try {
      content = read_file(file_);
    } catch (const FileError& e) {
      log_->error("cannot read the delivery queue: {}", e.what());
    }
  }
  size_t skipped = 0;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      // The last append was cut short: its record was never accepted.
      log_->warn("{}: skipped a torn last line of {} bytes", file_.string(),
                 content.size() - start);
      ++skipped;
      break;
    }
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    bool ok = false;
    try {
      ok = Json::parse(line).is_object();
    } catch (const Json::exception&) {
    }
    if (ok) {
      entries_.push_back({next_seq_++, std::move(line)});
    } else {
      log_->warn("{}: skipped a line that is not a record: {}", file_.string(),
                 line.substr(0, 200));
      ++skipped;
    }
  }
  if (!entries_.empty()) {
    log_->info("{}: {} records wait for delivery from an earlier run", file_.string(),
               entries_.size());
  }
  if (skipped > 0) {
    rewrite_locked();
    return;
  }
  int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    log_->error("cannot open the delivery queue {}: {}; records wait in memory", file_.string(),
                errno_text(errno));
    return;
  }
  sync_folder(file_.parent_path());
  append_fd_ = fd;
  in_sync_ = true;
}

void RecordQueue::close_append_fd_locked() {
  if (append_fd_ >= 0) ::close(append_fd_);
  append_fd_ = -1;
}

void RecordQueue::append(const Json& body) {
  std::string line = dump_compact(body);
  std::lock_guard lock(mu_);
  if (entries_.size() >= max_records_) drop_oldest_locked();
  entries_.push_back({next_seq_++, line});
  append_locked(line);
}

void RecordQueue::append_locked(const std::string& line) {
  if (lock_fd_ < 0) return;
  if (!in_sync_ || append_fd_ < 0) {
    rewrite_locked();
    return;
  }
  if (!write_all(append_fd_, line + "\n") || ::fdatasync(append_fd_) != 0) {
    log_->error("cannot write the delivery queue {}: {}; records wait in memory", file_.string(),
                errno_text(errno));
    // The file may end in part of this line: the next change writes it anew.
    in_sync_ = false;
  }
}

void RecordQueue::drop_oldest_locked() {
  const size_t n =
      std::min(entries_.size(), std::max<size_t>(entries_.size() + 1 - max_records_,
                                                 std::max<size_t>(1, max_records_ / 100)));
  log_->warn(
      "the delivery queue {} is full ({} records): dropped the {} oldest, which started from {} "
      "to {}",
      file_.string(), max_records_, n, start_of(entries_.front().line),
      start_of(entries_[n - 1].line));
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
  in_sync_ = false;
}

void RecordQueue::rewrite_locked() {
  if (lock_fd_ < 0) return;
  if (entries_.empty() && in_sync_ && append_fd_ >= 0) {
    // Cutting the file to nothing is as safe as a rename and cheaper.
    if (::ftruncate(append_fd_, 0) == 0 && ::fdatasync(append_fd_) == 0) return;
  }
  close_append_fd_locked();
  in_sync_ = false;
  std::string content;
  for (const auto& e : entries_) content += e.line + "\n";
  fs::path tmp = file_;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && write_all(fd, content) && ::fsync(fd) == 0;
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (ok && ::rename(tmp.c_str(), file_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    log_->error("cannot write the delivery queue {}: {}; records wait in memory", file_.string(),
                errno_text(err));
    return;
  }
  sync_folder(file_.parent_path());
  append_fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  in_sync_ = append_fd_ >= 0;
}

RecordQueue::Front RecordQueue::front(std::size_t n) const {
  std::lock_guard lock(mu_);
  Front out;
  for (size_t i = 0; i < entries_.size() && i < n; ++i) {
    out.records.push_back(Json::parse(entries_[i].line));
    out.end = entries_[i].seq + 1;
  }
  return out;
}

void RecordQueue::remove_through(std::uint64_t end) {
  std::lock_guard lock(mu_);
  size_t n = 0;
  while (n < entries_.size() && entries_[n].seq < end) ++n;
  if (n == 0) return;
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n));
  rewrite_locked();
}

std::size_t RecordQueue::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

std::vector<Json> RecordQueue::records() const {
  std::lock_guard lock(mu_);
  std::vector<Json> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(Json::parse(e.line));
  return out;
}

bool RecordQueue::on_disk() const {
  std::lock_guard lock(mu_);
  return lock_fd_ >= 0 && in_sync_;
}

}  // namespace vk::delivery
