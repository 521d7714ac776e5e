// Uploads are taken as they arrive: the largest one allowed (512 MiB, about
// 30 s on a loaded two-core machine) is stored without ever being held in
// memory, a larger one is refused, and one cut short leaves nothing behind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "backend/api_test_support.h"
#include "backend/body_limits.h"
#include "testing/wait_until.h"

namespace vk::testing {
namespace {

namespace fs = std::filesystem;
using backend::kMaxBodyBytes;
using backend::kMaxUploadBytes;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr const char* kBoundary = "vk-upload-boundary-7MA4YWxkTrZu0gW";

// A kibibyte figure of /proc/self/status ("VmRSS", "VmHWM").
std::size_t status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoul(line.substr(key.size() + 1));
  }
  return 0;
}

// The resident size's peak while `work` runs, above the size before it. The
// kernel's own peak is used when it can be reset; a sampling thread besides.
std::size_t peak_growth_kib(const std::function<void()>& work) {
  const std::size_t before = status_kib("VmRSS");
  const bool reset = std::ofstream("/proc/self/clear_refs") << "5" && status_kib("VmHWM") > 0;
  std::atomic<bool> done{false};
  std::atomic<std::size_t> sampled{before};
  std::thread sampler([&] {
    while (!done) {
      sampled = std::max(sampled.load(), status_kib("VmRSS"));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  work();
  done = true;
  sampler.join();
  std::size_t peak = sampled;
  if (reset) peak = std::max(peak, status_kib("VmHWM"));
  return peak > before ? peak - before : 0;
}

// The multipart form of a database upload whose file part holds `file_size`
// bytes: what comes before the file and what comes after it.
struct Form {
  std::string head;
  std::string tail;
};

Form upload_form(const std::string& file_name) {
  const std::string b = std::string("--") + kBoundary + "\r\n";
  auto field = [&](const std::string& name, const std::string& value) {
    return b + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  };
  Form f;
  f.head = field("fileName", file_name) + field("uploadTime", "2024-05-02T10:00:00+09:00") +
           field("status", "uploaded") + b +
           "Content-Disposition: form-data; name=\"contents\"; filename=\"" + file_name +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  f.tail = std::string("\r\n--") + kBoundary + "--\r\n";
  return f;
}

class UploadStreamTest : public ApiTest {
 protected:
  UploadStreamTest() { resources_ = copy_resources(); }

  int connect_to_server() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }

  std::string request_head(const std::string& path, std::size_t length,
                           const std::string& extra = {}) const {
    return "POST " + path + " HTTP/1.1\r\nHost: " + host() +
           "\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra + "\r\n";
  }

  static bool send_all(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Sends `count` bytes of `file` straight from the page cache.
  static bool send_file(int fd, const fs::path& file, std::size_t count) {
    int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    off_t offset = 0;
    bool ok = true;
    while (ok && static_cast<std::size_t>(offset) < count) {
      ok = ::sendfile(fd, in, &offset, count - static_cast<std::size_t>(offset)) > 0;
    }
    ::close(in);
    return ok;
  }

  // The status of the answer on `fd`, read to its end (0 when none came).
  static int answer_status(int fd) {
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, n);
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
  }

  // A sparse file of `size` zero bytes in the scratch folder.
  fs::path sparse_file(std::size_t size) const {
    const fs::path file = scratch() / "upload.sqlite3";
    std::ofstream(file).close();
    fs::resize_file(file, size);
    return file;
  }

  // The files waiting in the spool folder.
  std::size_t spooled_files() const {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(paths().upload_spool_dir(), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
      ++n;
    }
    return n;
  }

  // Uploads a database file that makes a body of exactly `body_size` bytes;
  // answers the status and the growth of the resident size meanwhile.
  std::pair<int, std::size_t> upload_body_of(std::size_t body_size, const std::string& name) {
    const Form form = upload_form(name);
    const std::size_t file_size = body_size - form.head.size() - form.tail.size();
    const fs::path file = sparse_file(file_size);
    int status = 0;
    const std::size_t growth = peak_growth_kib([&] {
      int fd = connect_to_server();
      if (send_all(fd, request_head("/system/dbupload/", body_size) + form.head) &&
          send_file(fd, file, file_size) && send_all(fd, form.tail)) {
        status = answer_status(fd);
      }
      ::close(fd);
    });
    fs::remove(file);
    return {status, growth};
  }
};

TEST_F(UploadStreamTest, TheLargestUploadIsStoredWithoutBeingHeldInMemory) {
  const std::size_t body_size = kMaxUploadBytes;
  auto [status, growth_kib] = upload_body_of(body_size, "largest.sqlite3");
  ASSERT_EQ(status, 201);
  std::printf("an upload of %zu MiB grew the resident size by %.1f MiB\n", body_size / kMiB,
              growth_kib / 1024.0);
  const fs::path stored = paths().media_dir() / "largest.sqlite3";
  const Form form = upload_form("largest.sqlite3");
  EXPECT_EQ(fs::file_size(stored), body_size - form.head.size() - form.tail.size());
  // Held once in memory, the upload would add its whole size.
  EXPECT_LT(growth_kib, 64 * 1024) << "the server grew by " << growth_kib / 1024 << " MiB";
  EXPECT_EQ(spooled_files(), 0u);
  EXPECT_EQ(count_rows("system_dbupdatehistory"), 1);
}

TEST_F(UploadStreamTest, ABodyOneByteOverTheLimitIsRefusedBeforeItIsSent) {
  for (const std::string expect : {"", "Expect: 100-continue\r\n"}) {
    SCOPED_TRACE(expect);
    int fd = connect_to_server();
    ASSERT_TRUE(send_all(fd, request_head("/system/dbupload/", kMaxUploadBytes + 1, expect)));
    EXPECT_EQ(answer_status(fd), 413);
    ::close(fd);
  }
  EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(UploadStreamTest, ABodyWithoutLengthIsRefusedOnceItPassesTheLimit) {
  // A JSON body and the form fields of an upload are held in memory: both
  // stop at kMaxBodyBytes. A chunk of 1 MiB at a time, one more than allowed.
  const std::string chunk(kMiB, '[');
  const std::string form_field =
      std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\n";
  struct Case {
    std::string path;
    std::string content_type;
    std::string first;
  };
  for (const Case& c :
       {Case{"/api/Activity/", "application/json", ""},
        Case{"/system/dbupload/", std::string("multipart/form-data; boundary=") + kBoundary,
             form_field}}) {
    SCOPED_TRACE(c.path);
    int fd = connect_to_server();
    std::string head = "POST " + c.path + " HTTP/1.1\r\nHost: " + host() +
                       "\r\nConnection: close\r\nContent-Type: " + c.content_type +
                       "\r\nTransfer-Encoding: chunked\r\n\r\n";
    auto hex = [](std::size_t n) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%zx\r\n", n);
      return std::string(buf);
    };
    // (An empty chunk would end the body.)
    bool sent =
        send_all(fd, c.first.empty() ? head : head + hex(c.first.size()) + c.first + "\r\n");
    for (std::size_t i = 0; sent && i <= kMaxBodyBytes / kMiB; ++i) {
      sent = send_all(fd, hex(chunk.size()) + chunk + "\r\n");
    }
    EXPECT_EQ(answer_status(fd), 413);
    ::close(fd);
  }
  EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(UploadStreamTest, AnUploadCutShortLeavesNoFileBehind) {
  const Form form = upload_form("cut.sqlite3");
  const std::size_t file_size = 256 * kMiB;
  const fs::path file = sparse_file(file_size);
  int fd = connect_to_server();
  ASSERT_TRUE(send_all(
      fd, request_head("/system/dbupload/", form.head.size() + file_size + form.tail.size()) +
              form.head));
  ASSERT_TRUE(send_file(fd, file, 8 * kMiB));
  ASSERT_TRUE(wait_until("the upload is being spooled", [&] { return spooled_files() == 1; }));
  ::close(fd);
  EXPECT_TRUE(wait_until("the spooled part is removed", [&] { return spooled_files() == 0; }));
  EXPECT_FALSE(fs::exists(paths().media_dir() / "cut.sqlite3"));
  EXPECT_EQ(count_rows("system_dbupdatehistory"), 0);
  // The server goes on serving.
  EXPECT_EQ(get("/api/").status, 200);
}

}  // namespace
}  // namespace vk::testing
