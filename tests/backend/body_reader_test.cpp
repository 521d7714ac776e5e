// Bodies are read as they arrive: into memory within their limit, an
// upload's files to spool files, and a body past its limit is stopped there.
#include "backend/body_reader.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backend/body_limits.h"
#include "testing/temp_dir.h"

namespace vk::backend {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1024 * 1024;

// One part of a multipart body as the server library hands it over.
struct Part {
  std::string name;
  std::string filename;
  std::string content;
};

// The outcome of one reading: the refusal, and how many bytes the reader
// was let hand over before it was stopped.
struct Outcome {
  std::optional<rest::Response> refusal;
  std::size_t handed = 0;
};

class BodyReaderTest : public ::testing::Test {
 protected:
  // Hands `pieces` over one after the other, as long as they are taken;
  // `whole` is what the library answers at the end when all were taken
  // (false: the client went away).
  Outcome read_plain(const std::string& path, const std::vector<std::string>& pieces,
                     bool whole = true) {
    Outcome out;
    httplib::ContentReader reader(
        [&](httplib::ContentReceiver receiver) {
          for (const auto& p : pieces) {
            if (!receiver(p.data(), p.size())) return false;
            out.handed += p.size();
          }
          return whole;
        },
        [](httplib::MultipartContentHeader, httplib::ContentReceiver) { return false; });
    httplib::Request req;
    req.set_header("Content-Type", "application/json");
    request_.path = path;
    out.refusal = read_body(req, reader, spool_dir(), request_);
    return out;
  }

  // The same for a multipart form, each part's content handed over in
  // pieces of `piece` bytes; `seen` is called after each piece.
  Outcome read_form(const std::string& path, const std::vector<Part>& parts, bool whole = true,
                    std::size_t piece = 64 * 1024, const std::function<void()>& seen = {}) {
    Outcome out;
    httplib::ContentReader reader(
        [](httplib::ContentReceiver) { return false; },
        [&](httplib::MultipartContentHeader header, httplib::ContentReceiver receiver) {
          for (const auto& p : parts) {
            httplib::MultipartFormData h;
            h.name = p.name;
            h.filename = p.filename;
            if (!header(h)) return false;
            for (std::size_t at = 0; at < p.content.size(); at += piece) {
              const std::size_t n = std::min(piece, p.content.size() - at);
              if (!receiver(p.content.data() + at, n)) return false;
              out.handed += n;
              if (seen) seen();
            }
          }
          return whole;
        });
    httplib::Request req;
    req.set_header("Content-Type", "multipart/form-data; boundary=x");
    request_.path = path;
    out.refusal = read_body(req, reader, spool_dir(), request_);
    return out;
  }

  fs::path spool_dir() const { return scratch_ / "spool"; }
  std::size_t spooled_files() const {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = fs::directory_iterator(spool_dir(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      ++n;
    }
    return n;
  }

  testing::TempDir scratch_;
  rest::Request request_;
};

TEST_F(BodyReaderTest, APlainBodyIsHeldWithinItsLimitAndStoppedPastIt) {
  auto read = read_plain("/api/Activity/", {"[{\"a\":", "1}]"});
  EXPECT_FALSE(read.refusal);
  EXPECT_EQ(request_.body, "[{\"a\":1}]");

  // No length declared: the reading stops at the first piece past the limit.
  request_ = {};
  std::vector<std::string> pieces(kMaxBodyBytes / kMiB + 4, std::string(kMiB, ' '));
  read = read_plain("/api/Activity/", pieces);
  ASSERT_TRUE(read.refusal);
  EXPECT_EQ(read.refusal->status, 413);
  EXPECT_EQ(read.handed, kMaxBodyBytes);
  EXPECT_TRUE(request_.body.empty());

  // A plain body to an upload path is no upload: held, and bounded alike.
  request_ = {};
  read = read_plain("/system/dbupload/", pieces);
  ASSERT_TRUE(read.refusal);
  EXPECT_EQ(read.refusal->status, 413);
}

TEST_F(BodyReaderTest, AnUploadsFilesGoToSpoolFilesAndItsFieldsToMemory) {
  const std::string content(3 * kMiB + 5, 'd');
  std::size_t largest_in_memory = 0;
  auto read = read_form("/system/dbupload/",
                        {{"fileName", "", "db.sqlite3"},
                         {"contents", "db.sqlite3", content},
                         {"status", "", "uploaded"}},
                        true, 64 * 1024, [&] {
                          for (const auto& f : request_.files) {
                            largest_in_memory = std::max(largest_in_memory, f.content.size());
                          }
                        });
  ASSERT_FALSE(read.refusal);
  EXPECT_TRUE(request_.multipart);
  ASSERT_EQ(request_.form_fields.size(), 2u);
  EXPECT_EQ(request_.form_fields[0],
            (std::pair<std::string, std::string>{"fileName", "db.sqlite3"}));
  EXPECT_EQ(request_.form_fields[1], (std::pair<std::string, std::string>{"status", "uploaded"}));
  ASSERT_EQ(request_.files.size(), 1u);
  const rest::UploadedFile& file = request_.files[0];
  EXPECT_EQ(file.field, "contents");
  EXPECT_EQ(file.filename, "db.sqlite3");
  ASSERT_TRUE(file.spooled);
  EXPECT_EQ(largest_in_memory, 0u);
  EXPECT_EQ(file.size(), content.size());
  EXPECT_EQ(testing::read_text(file.spooled->path()), content);

  // The spool file goes with the request.
  request_ = {};
  EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(BodyReaderTest, FilesOfOtherFormsAreHeldInMemory) {
  auto read = read_form("/api/SystemSettings/", {{"contents", "a.txt", "text"}});
  ASSERT_FALSE(read.refusal);
  ASSERT_EQ(request_.files.size(), 1u);
  EXPECT_FALSE(request_.files[0].spooled);
  EXPECT_EQ(request_.files[0].content, "text");
  EXPECT_EQ(spooled_files(), 0u);
}

TEST_F(BodyReaderTest, AnUploadPastALimitOrCutShortKeepsNothing) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    bool whole;
    std::optional<int> status;  // nothing: not refused
  };
  const std::string field_past_memory(kMaxBodyBytes + 1, 'f');
  const Case cases[] = {
      {"a form field past the limit of memory", {{"status", "", field_past_memory}}, true, 413},
      {"many empty fields", std::vector<Part>(kMaxBodyBytes / 256 + 1, Part{"f", "", ""}), true,
       413},
      {"a file cut short", {{"contents", "db.sqlite3", std::string(kMiB, 'd')}}, false, 400},
      {"a well-formed upload", {{"contents", "db.sqlite3", std::string(kMiB, 'd')}}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    request_ = {};
    auto read = read_form("/system/dbupload/", c.parts, c.whole);
    EXPECT_EQ(read.refusal ? std::optional<int>(read.refusal->status) : std::nullopt, c.status);
    if (c.status) {
      EXPECT_TRUE(request_.files.empty());
      EXPECT_TRUE(request_.form_fields.empty());
      EXPECT_EQ(spooled_files(), 0u);
    }
  }
}

}  // namespace
}  // namespace vk::backend
