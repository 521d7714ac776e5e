// The coding of the program's own answers on the wire: a list of some size
// goes gzipped to a client that takes gzip, whatever else it accepts, and
// decodes to the plain answer; small answers and streamed ones go as they
// are. Nothing is left to the HTTP library's brotli, which at its setting
// spends hundreds of milliseconds on a day's list.
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

#include "backend/api_test_support.h"
#include "rest/url.h"

namespace vk::testing {
namespace {

std::string gunzip(const std::string& coded) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out;
  char buf[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
  z.avail_in = static_cast<uInt>(coded.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END) << "a whole gzip stream";
  return out;
}

class CodedAnswerTest : public ApiTest {
 protected:
  static std::string day_target() {
    return "/api/Activity/time_period/?start=" + rest::quote_plus("2024-05-01 00:00:00.0") +
           "&end=" + rest::quote_plus("2024-05-02 00:00:00.0");
  }
  void insert_day() {
    for (int i = 0; i < 40; ++i) {
      insert_activities(
          {{.start = "2024-05-01 09:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00",
            .title = "週報 第" + std::to_string(i) + "版 レビュー待ち"}});
    }
  }
};

TEST_F(CodedAnswerTest, AListGoesGzippedToWhoeverTakesGzip) {
  insert_day();
  const Reply plain = get(day_target());
  ASSERT_EQ(plain.status, 200);
  ASSERT_GT(plain.body.size(), 1024u);
  ASSERT_FALSE(plain.header("Content-Encoding"));

  struct Case {
    const char* accept;
    const char* coding;  // "" for the answer as it is
  };
  const Case cases[] = {
      {"gzip, deflate, br", "gzip"},  // a browser
      {"gzip", "gzip"},
      {"br;q=1, gzip;q=0.5", "gzip"},
      {"br", ""},  // never the library's slow brotli
      {"deflate", ""},
      {"gzip;q=0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Accept-Encoding: ") + c.accept);
    const Reply r = get(day_target(), {{"Accept-Encoding", c.accept}});
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Encoding").value_or(""), c.coding);
    EXPECT_EQ(r.header("Vary").value_or(""), "Accept-Encoding");
    const std::string decoded = *c.coding ? gunzip(r.body) : r.body;
    EXPECT_TRUE(decoded == plain.body)
        << decoded.size() << " bytes, not the plain answer's " << plain.body.size();
    if (*c.coding) EXPECT_LT(r.body.size(), plain.body.size() / 3);
  }
}

TEST_F(CodedAnswerTest, SmallAndStreamedAnswersGoAsTheyAre) {
  const Reply small = get("/api/SystemSettings/", {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_EQ(small.status, 200);
  EXPECT_FALSE(small.header("Content-Encoding"));
  EXPECT_TRUE(small.json().is_array());

  // A list beyond a mebibyte streams in chunks, as it is.
  insert_numbered_activities(5000,
                             "datetime('2024-05-01 01:00:00', ?1 || ' seconds'), 1, 0, 0, 0, 0, "
                             "'editor', printf('%.300c', 'x') || ?1");
  const Reply streamed = get(day_target(), {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_EQ(streamed.status, 200);
  EXPECT_TRUE(streamed.header("Transfer-Encoding"));
  EXPECT_FALSE(streamed.header("Content-Encoding"));
  EXPECT_EQ(streamed.json().size(), 5000u);
}

}  // namespace
}  // namespace vk::testing
