// A request's target split and decoded as endpoints read it.
#include <gtest/gtest.h>

#include "rest/http.h"

namespace vk::rest {
namespace {

TEST(RequestTarget, PathAndQueryAreSplitAndDecoded) {
  struct Case {
    const char* target;
    const char* raw_path;
    const char* path;
    const char* query_string;
    Pairs query;
  };
  const Case cases[] = {
      {"/api/", "/api/", "/api/", "", {}},
      {"/api/Activity/time_period/?start=2024-05-01+00%3A00&end=x",
       "/api/Activity/time_period/",
       "/api/Activity/time_period/",
       "start=2024-05-01+00%3A00&end=x",
       {{"start", "2024-05-01 00:00"}, {"end", "x"}}},
      // a plus in a path is a plus; an encoded slash decodes
      {"/media/a+b%2Fc.csv?", "/media/a+b%2Fc.csv", "/media/a+b/c.csv", "", {}},
      // a path that does not decode stays as sent
      {"/media/%zz?a=1&a=2", "/media/%zz", "/media/%zz", "a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"/%E5%8B%A4%E5%8B%99?q=%E9%96%8B%E7%99%BA",
       "/%E5%8B%A4%E5%8B%99",
       "/勤務",
       "q=%E9%96%8B%E7%99%BA",
       {{"q", "開発"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Request r;
    r.set_target(c.target);
    EXPECT_EQ(r.raw_path, c.raw_path);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.query_string, c.query_string);
    EXPECT_EQ(r.query, c.query);
  }
}

}  // namespace
}  // namespace vk::rest
