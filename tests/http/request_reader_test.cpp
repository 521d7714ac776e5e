// A request is read from its bytes however they are split: the head first,
// then, once admitted, its body into memory within its limits or an
// upload's files into spool files; anything malformed or too large is
// refused with the right answer and keeps nothing.
#include "http/request_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vk::http {
namespace {

namespace fs = std::filesystem;
using Stage = RequestReader::Stage;

constexpr std::size_t kMiB = 1024 * 1024;

struct Part {
  std::string name;
  std::string filename;  // empty: a plain field
  std::string content;
};

std::string form_body(const std::vector<Part>& parts, const std::string& boundary = "xYz") {
  std::string body;
  for (const auto& p : parts) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    if (!p.filename.empty()) body += "; filename=\"" + p.filename + "\"";
    body += "\r\n";
    if (!p.filename.empty()) body += "Content-Type: application/octet-stream\r\n";
    body += "\r\n" + p.content + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

std::string post(const std::string& path, const std::string& type, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class RequestReaderTest : public ::testing::Test {
 protected:
  // Feeds `bytes` in pieces of `piece`, admitting under plan_ when the head
  // is in, then ends the input when `close` is set.
  RequestReader& read(const std::string& bytes, std::size_t piece = 4096, bool close = false) {
    reader_ = std::make_unique<RequestReader>(8 * 1024, "127.0.0.7");
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      reader_->feed(std::string_view(bytes).substr(at, piece));
      if (reader_->stage() == Stage::kAdmit) reader_->admit(plan_);
    }
    if (close) reader_->end_of_input();
    return *reader_;
  }

  std::size_t spooled_files() const {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(spool_dir(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      ++n;
    }
    return n;
  }
  fs::path spool_dir() const { return scratch_.path() / "spool"; }

  testing::TempDir scratch_;
  BodyPlan plan_;
  std::unique_ptr<RequestReader> reader_;
};

TEST_F(RequestReaderTest, TheHeadIsReadAndTheBodyWaitsForAdmission) {
  RequestReader r;
  r.feed("POST /api/Activity/?a=%E6%97%A5&b HTTP/1.1\r\nHost: 127.0.0.1\r\nX-One: 1\r\n");
  EXPECT_EQ(r.stage(), Stage::kHead);
  r.feed("Content-Length: 5\r\n\r\nhello");
  ASSERT_EQ(r.stage(), Stage::kAdmit);
  EXPECT_EQ(r.request().method, "POST");
  EXPECT_EQ(r.request().path, "/api/Activity/");
  EXPECT_EQ(r.request().query_value("a"), "日");
  EXPECT_EQ(r.request().header("x-one"), "1");
  EXPECT_EQ(r.declared_length(), 5u);
  EXPECT_TRUE(r.request().body.empty());  // nothing of the body before admission
  r.admit(BodyPlan{});
  ASSERT_EQ(r.stage(), Stage::kDone);
  EXPECT_EQ(r.take_request().body, "hello");
}

TEST_F(RequestReaderTest, ABodyIsTheSameHoweverItsBytesAreSplit) {
  const std::string json = R"([{"title":"週報"}])";
  const std::string chunked =
      "POST /x/ HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
      "4\r\n[{\"t\r\n" +
      [&] {
        const std::string rest = json.substr(4);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", rest.size());
        return std::string(size) + "\r\n" + rest + "\r\n0\r\n\r\n";
      }();
  for (const std::string& bytes : {post("/x/", "application/json", json), chunked}) {
    for (std::size_t piece : {1u, 2u, 7u, 64u, 100000u}) {
      SCOPED_TRACE(std::to_string(piece) + (bytes == chunked ? " chunked" : ""));
      auto& r = read(bytes, piece);
      ASSERT_EQ(r.stage(), Stage::kDone);
      EXPECT_EQ(r.take_request().body, json);
    }
  }
}

TEST_F(RequestReaderTest, MalformedOrOversizedRequestsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  plan_.limit = plan_.memory_limit = 1000;
  const Case cases[] = {
      {"not HTTP", "HELLO\r\n\r\n", 400},
      {"a bad version", "GET / HTTP/9.9\r\nHost: h\r\n\r\n", 400},
      {"a bad header line", "GET / HTTP/1.1\r\nHost h\r\n\r\n", 400},
      {"headers beyond their limit", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
       431},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"a length and chunks",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
      {"an unknown coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
      {"a bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"a length beyond the limit", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
      {"a length beyond any number",
       "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
      {"chunks beyond the limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n" + std::string(1001, 'a') +
           "\r\n0\r\n\r\n",
       413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& r = read(c.bytes, 5);
    ASSERT_EQ(r.stage(), Stage::kFailed);
    EXPECT_EQ(r.refusal().status, c.status);
    EXPECT_TRUE(r.request().body.empty());
  }
}

TEST_F(RequestReaderTest, ARequestCutShortFailsAtTheEndOfInput) {
  auto& r = read("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", 4096, true);
  ASSERT_EQ(r.stage(), Stage::kFailed);
  EXPECT_EQ(r.refusal().status, 400);
  auto& empty = read("", 1, true);
  EXPECT_EQ(empty.stage(), Stage::kFailed);
  EXPECT_TRUE(empty.request().method.empty());
}

TEST_F(RequestReaderTest, AnUploadsFilesGoToSpoolFilesAndItsFieldsToMemory) {
  plan_.limit = 64 * kMiB;
  plan_.memory_limit = kMiB;
  plan_.spool_dir = spool_dir();
  std::string content(3 * kMiB + 5, 'd');
  content.replace(1000, 8, "\r\n--xYq");  // almost a delimiter
  const std::string body = form_body({{"fileName", "", "db.sqlite3"},
                                      {"contents", "db.sqlite3", content},
                                      {"status", "", "uploaded"}});
  auto& r = read(post("/up/", "multipart/form-data; boundary=xYz", body), 64 * 1024);
  ASSERT_EQ(r.stage(), Stage::kDone) << r.failure();
  rest::Request req = r.take_request();
  EXPECT_TRUE(req.multipart);
  EXPECT_EQ(req.remote_address, "127.0.0.7");
  ASSERT_EQ(req.form_fields.size(), 2u);
  EXPECT_EQ(req.form_fields[0], (std::pair<std::string, std::string>{"fileName", "db.sqlite3"}));
  EXPECT_EQ(req.form_fields[1], (std::pair<std::string, std::string>{"status", "uploaded"}));
  ASSERT_EQ(req.files.size(), 1u);
  const rest::UploadedFile& file = req.files[0];
  EXPECT_EQ(file.field, "contents");
  EXPECT_EQ(file.filename, "db.sqlite3");
  ASSERT_TRUE(file.spooled);
  EXPECT_TRUE(file.content.empty());
  EXPECT_EQ(testing::read_text(file.spooled->path()), content);
  // The spool file goes with the request.
  req = {};
  EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(RequestReaderTest, AFormReadsAlikeHoweverItsBytesAreSplit) {
  const std::string body =
      "preamble\r\n--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\none\r\n"
      "--b  \r\nContent-Disposition: form-data; name=\"f\"; filename*=UTF-8''%E9%80%B1.csv\r\n"
      "Content-Type: text/csv\r\n\r\nx\r\n-\r\n--\r\n--b--\r\nepilogue";
  for (std::size_t piece = 1; piece <= body.size(); piece += piece < 8 ? 1 : 13) {
    SCOPED_TRACE(piece);
    auto& r = read(post("/p/", "multipart/form-data; boundary=\"b\"", body), piece);
    ASSERT_EQ(r.stage(), Stage::kDone) << r.failure();
    rest::Request req = r.take_request();
    ASSERT_EQ(req.form_fields.size(), 1u);
    EXPECT_EQ(req.form_fields[0].second, "one");
    ASSERT_EQ(req.files.size(), 1u);
    EXPECT_EQ(req.files[0].filename, "週.csv");
    EXPECT_EQ(req.files[0].content_type, "text/csv");
    EXPECT_EQ(req.files[0].content, "x\r\n-\r\n--");
  }
}

TEST_F(RequestReaderTest, AnUploadPastALimitOrMalformedKeepsNothing) {
  plan_.limit = 64 * kMiB;
  plan_.memory_limit = kMiB;
  plan_.spool_dir = spool_dir();
  const std::string type = "multipart/form-data; boundary=xYz";
  const std::string good = form_body({{"contents", "db.sqlite3", std::string(kMiB, 'd')}});
  struct Case {
    const char* what;
    std::string body;
    std::optional<int> status;  // nothing: taken
  };
  const Case cases[] = {
      {"a field past the limit of memory", form_body({{"status", "", std::string(kMiB + 1, 'f')}}),
       413},
      {"many empty fields", form_body(std::vector<Part>(kMiB / 256 + 1, Part{"f", "", ""})), 413},
      {"a file past the body's limit", form_body({{"c", "x", std::string(64 * kMiB, 'd')}}), 413},
      {"a form never closed", good.substr(0, good.size() - 8), 400},
      {"a part without its disposition", "--xYz\r\nContent-Type: text/plain\r\n\r\nx\r\n--xYz--",
       400},
      {"garbage after a delimiter",
       "--xYz\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n"
       "--xYzGARBAGE",
       400},
      {"a well-formed upload", good, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& r = read(post("/up/", type, c.body), 64 * 1024);
    if (c.status) {
      ASSERT_EQ(r.stage(), Stage::kFailed);
      EXPECT_EQ(r.refusal().status, *c.status);
      EXPECT_TRUE(r.request().files.empty());
      EXPECT_TRUE(r.request().form_fields.empty());
    } else {
      EXPECT_EQ(r.stage(), Stage::kDone) << r.failure();
    }
    reader_.reset();
    EXPECT_EQ(spooled_files(), 0u);
  }
}

}  // namespace
}  // namespace vk::http
