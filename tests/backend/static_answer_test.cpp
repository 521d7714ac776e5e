// How the dashboard's files are answered for a browser that keeps them: the
// compressed copy the request accepts, a year of caching for names that carry
// their content hash, and 304 for a copy that is still current.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/api_test_support.h"
#include "backend/pages.h"
#include "http/content_coding.h"

namespace vk::testing {
namespace {

namespace fs = std::filesystem;
using http::ContentCoding;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kYear = "public, max-age=31536000, immutable";

TEST(ChooseCodingTest, TheAcceptedCopyOfHighestWeightIsSent) {
  struct Case {
    const char* accept;
    bool br, gz;
    ContentCoding want;
  };
  const std::vector<Case> cases = {
      {"gzip, deflate, br", true, true, ContentCoding::kBrotli},  // what browsers send
      {"gzip, deflate", true, true, ContentCoding::kGzip},
      {"", true, true, ContentCoding::kIdentity},
      {"identity", true, true, ContentCoding::kIdentity},
      {"deflate", true, true, ContentCoding::kIdentity},
      {"br;q=0, gzip", true, true, ContentCoding::kGzip},
      {"gzip;q=0, br;q=0", true, true, ContentCoding::kIdentity},
      {"br;q=0.5, gzip;q=0.8", true, true, ContentCoding::kGzip},
      {"br;q=0.8, gzip;q=0.8", true, true, ContentCoding::kBrotli},
      {"gzip, br", false, true, ContentCoding::kGzip},  // no .br copy
      {"br", false, true, ContentCoding::kIdentity},    // the accepted copy is missing
      {"gzip, br", false, false, ContentCoding::kIdentity},
      {"*", true, true, ContentCoding::kBrotli},
      {"*;q=0", true, true, ContentCoding::kIdentity},
      {"*;q=0, gzip", true, true, ContentCoding::kGzip},
      {"BR", true, true, ContentCoding::kBrotli},
      {"x-gzip", true, true, ContentCoding::kGzip},
      {" br ; q=1.0 , gzip;q=0.1", true, true, ContentCoding::kBrotli},
      {"br;q=0.000", true, false, ContentCoding::kIdentity},
      {"br;q=2, gzip", true, true, ContentCoding::kGzip},  // a malformed weight drops the element
      {"brotli, gzipped", true, true, ContentCoding::kIdentity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Accept-Encoding: ") + c.accept);
    EXPECT_EQ(http::choose_coding(c.accept, c.br, c.gz), c.want);
  }
}

TEST(ContentHashedTest, OnlyBuiltChunksAndAssetsWithAHashInTheirName) {
  for (const char* hashed :
       {"chunks/Dashboard-BNVIvtOn.js", "chunks/Editor-SDsId-Bz.js", "chunks/Settings-CfDY9_BI.js",
        "chunks/charts-DzZgmGuR.js.br", "assets/font-Ab12_-xY.woff2"}) {
    EXPECT_TRUE(backend::is_content_hashed(hashed)) << hashed;
  }
  for (const char* plain :
       {"app.js", "style.css", "favicon.svg", "logo.png", "licenses/echarts-LICENSE.txt",
        "Dashboard-BNVIvtOn.js", "img/Dashboard-BNVIvtOn.js", "chunks/app.js", "chunks/settings.js",
        "chunks/x-BNVIvt.js", "chunks/Dashboard_BNVIvtOn.js", "chunks/Dash-BNVI.tOn.js",
        "chunks/sub/Dashboard-BNVIvtOn.js"}) {
    EXPECT_FALSE(backend::is_content_hashed(plain)) << plain;
  }
}

TEST(EtagMatchesTest, ListsWeakTagsAndTheWildcard) {
  EXPECT_TRUE(backend::etag_matches("\"a1-2\"", "\"a1-2\""));
  EXPECT_TRUE(backend::etag_matches("W/\"a1-2\"", "\"a1-2\""));
  EXPECT_TRUE(backend::etag_matches("\"x\", \"a1-2\"", "\"a1-2\""));
  EXPECT_TRUE(backend::etag_matches("*", "\"a1-2\""));
  EXPECT_FALSE(backend::etag_matches("", "\"a1-2\""));
  EXPECT_FALSE(backend::etag_matches("\"a1-2-br\"", "\"a1-2\""));
  EXPECT_FALSE(backend::etag_matches("\"a1\"", "\"a1-2\""));
}

// A scratch frontend folder whose copies differ from the files, so that the
// body tells which one was sent.
class StaticAnswerTest : public ApiTest {
 protected:
  StaticAnswerTest() {
    resources_ = copy_resources();
    const fs::path f = resources_ / "frontend";
    write_text(f / "chunks" / "view-AbCd12_9.js", "export const view = 1;\n");
    write_text(f / "chunks" / "view-AbCd12_9.js.br", "BROTLI COPY");
    write_text(f / "chunks" / "view-AbCd12_9.js.gz", "GZIP COPY");
    write_text(f / "chunks" / "only-Gz345678.js", "export const only = 1;\n");
    write_text(f / "chunks" / "only-Gz345678.js.gz", "GZIP COPY OF ONLY");
    write_text(f / "app.js", "import './chunks/view-AbCd12_9.js';\n");
    write_text(f / "app.js.br", "BROTLI APP");
    write_text(f / "app.js.gz", "GZIP APP");
    write_text(f / "style.css", "body { color: black; }\n");
    write_text(f / "style.css.br", "BROTLI STYLE");
    write_text(f / "style.css.gz", "GZIP STYLE");
    write_text(f / "chunks" / "big-Bb345678.js", "export const big = 1;\n");
    write_text(f / "chunks" / "big-Bb345678.js.gz", std::string(3 << 19, 'G'));
  }

  Reply get_with(const std::string& target, HeaderList headers) { return get(target, headers); }

  static int count_of(const Reply& r, const std::string& name) {
    return static_cast<int>(std::count_if(r.headers.begin(), r.headers.end(), [&](const auto& h) {
      return h.first.size() == name.size() &&
             std::equal(h.first.begin(), h.first.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
             });
    }));
  }
};

TEST_F(StaticAnswerTest, CompressedCopiesFollowAcceptEncoding) {
  struct Case {
    std::string target;
    std::string accept;  // empty: no Accept-Encoding header
    std::string body;
    std::string encoding;  // empty: none
  };
  const std::vector<Case> cases = {
      {"/static/chunks/view-AbCd12_9.js", "gzip, deflate, br", "BROTLI COPY", "br"},
      {"/static/chunks/view-AbCd12_9.js", "gzip, deflate", "GZIP COPY", "gzip"},
      {"/static/chunks/view-AbCd12_9.js", "br;q=0, gzip", "GZIP COPY", "gzip"},
      {"/static/chunks/only-Gz345678.js", "gzip, deflate, br", "GZIP COPY OF ONLY", "gzip"},
      {"/static/chunks/view-AbCd12_9.js", "", "export const view = 1;\n", ""},
      {"/static/app.js", "gzip, deflate, br", "BROTLI APP", "br"},
      {"/static/app.js", "", "import './chunks/view-AbCd12_9.js';\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " with Accept-Encoding: " + c.accept);
    HeaderList headers;
    if (!c.accept.empty()) headers.emplace_back("Accept-Encoding", c.accept);
    Reply r = get_with(c.target, headers);
    EXPECT_EQ(r.status, 200);
    // the copy goes out as it is stored: encoded once, not again on the way
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(count_of(r, "Content-Encoding"), c.encoding.empty() ? 0 : 1);
    EXPECT_EQ(r.header("Content-Encoding").value_or(""), c.encoding);
    EXPECT_THAT(r.header("Content-Type").value_or(""), HasSubstr("javascript"));
    EXPECT_THAT(r.header("Vary").value_or(""), HasSubstr("Accept-Encoding"));
  }
}

// Styles are of a type the server library compresses on its own, and a
// copy of over 1 MiB is of a size that goes out in pieces: both still go out
// byte for byte as stored, under their own type, encoded once.
TEST_F(StaticAnswerTest, PrecompressedCopiesOfAnyTypeAndSizeAreSentAsTheyAre) {
  struct Case {
    std::string target;
    std::string accept;
    std::string body;
    std::string encoding;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"/static/style.css", "gzip, deflate, br", "BROTLI STYLE", "br", "text/css"},
      {"/static/style.css", "gzip", "GZIP STYLE", "gzip", "text/css"},
      {"/static/style.css", "", "body { color: black; }\n", "", "text/css"},
      {"/static/chunks/big-Bb345678.js", "gzip, br", std::string(3 << 19, 'G'), "gzip",
       "javascript"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " with Accept-Encoding: " + c.accept);
    HeaderList headers;
    if (!c.accept.empty()) headers.emplace_back("Accept-Encoding", c.accept);
    Reply r = get_with(c.target, headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), c.body.size());
    EXPECT_TRUE(r.body == c.body);
    EXPECT_EQ(count_of(r, "Content-Encoding"), c.encoding.empty() ? 0 : 1);
    EXPECT_EQ(r.header("Content-Encoding").value_or(""), c.encoding);
    EXPECT_THAT(r.header("Content-Type").value_or(""), HasSubstr(c.type));
    EXPECT_THAT(r.header("Vary").value_or(""), HasSubstr("Accept-Encoding"));
    if (!c.encoding.empty()) {
      EXPECT_EQ(r.header("Content-Length").value_or(""), std::to_string(c.body.size()));
    }
  }
}

TEST_F(StaticAnswerTest, HashedNamesAreKeptForAYearOthersAreAskedForAgain) {
  const HeaderList br = {{"Accept-Encoding", "br"}};
  EXPECT_EQ(get_with("/static/chunks/view-AbCd12_9.js", br).header("Cache-Control"), kYear);
  EXPECT_EQ(get("/static/chunks/view-AbCd12_9.js").header("Cache-Control"), kYear);
  for (const std::string target : {"/static/app.js", "/static/style.css", "/static/favicon.svg"}) {
    SCOPED_TRACE(target);
    Reply r = get(target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    EXPECT_THAT(r.header("ETag").value_or(""), StartsWith("\""));
  }
  Reply page = get("/dashboard");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Cache-Control"), "no-cache");
  EXPECT_TRUE(page.header("ETag").has_value());
}

TEST_F(StaticAnswerTest, ACurrentCopyAnswersNotModified) {
  for (const std::string target : {"/dashboard", "/static/app.js", "/static/style.css"}) {
    SCOPED_TRACE(target);
    Reply first = get(target);
    ASSERT_EQ(first.status, 200);
    const std::string etag = first.header("ETag").value_or("");
    ASSERT_FALSE(etag.empty());
    Reply again = get_with(target, {{"If-None-Match", etag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    EXPECT_EQ(again.header("ETag"), etag);
    EXPECT_EQ(again.header("Cache-Control"), "no-cache");
    EXPECT_EQ(get_with(target, {{"If-None-Match", "\"older\""}}).status, 200);
    EXPECT_EQ(get_with(target, {{"If-None-Match", "W/" + etag}}).status, 304);
  }
}

TEST_F(StaticAnswerTest, EachCodingHasItsOwnTagAndAChangedFileANewOne) {
  Reply plain = get("/static/app.js");
  Reply br = get_with("/static/app.js", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(plain.header("ETag") && br.header("ETag"));
  EXPECT_NE(*plain.header("ETag"), *br.header("ETag"));
  // the browser's plain copy does not stand for the compressed one
  EXPECT_EQ(get_with("/static/app.js",
                     {{"Accept-Encoding", "br"}, {"If-None-Match", *plain.header("ETag")}})
                .status,
            200);
  write_text(resources_ / "frontend" / "app.js", "export const rebuilt = 2;\n");
  const fs::path app = resources_ / "frontend" / "app.js";
  fs::last_write_time(app, fs::last_write_time(app) + std::chrono::seconds(1));
  EXPECT_EQ(get_with("/static/app.js", {{"If-None-Match", *plain.header("ETag")}}).status, 200);
}

}  // namespace
}  // namespace vk::testing
