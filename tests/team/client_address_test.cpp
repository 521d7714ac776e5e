// Behind the proxy the client is the last hop the proxy wrote; anything a
// client wrote itself is never taken.
#include "team/client_address.h"

#include <gtest/gtest.h>

namespace vk::team {
namespace {

TEST(ClientAddress, IsTheProxysLastHopOnlyBehindTheProxy) {
  struct Case {
    const char* what;
    rest::Pairs headers;
    bool behind_proxy;
    std::string client;
  };
  const Case cases[] = {
      {"direct", {{"X-Forwarded-For", "203.0.113.7"}}, false, "127.0.0.1"},
      {"no header", {}, true, "127.0.0.1"},
      {"one hop", {{"X-Forwarded-For", "203.0.113.7"}}, true, "203.0.113.7"},
      {"forged hops before",
       {{"x-forwarded-for", "1.2.3.4, 10.0.0.9 ,203.0.113.7"}},
       true,
       "203.0.113.7"},
      {"a forged first header",
       {{"X-Forwarded-For", "1.2.3.4"}, {"X-Forwarded-For", "203.0.113.7"}},
       true,
       "203.0.113.7"},
      {"IPv6", {{"X-Forwarded-For", "2001:db8::1"}}, true, "2001:db8::1"},
      {"not an address", {{"X-Forwarded-For", "1.2.3.4, unknown"}}, true, "127.0.0.1"},
      {"an address with a port", {{"X-Forwarded-For", "203.0.113.7:5555"}}, true, "127.0.0.1"},
      {"empty last hop", {{"X-Forwarded-For", "203.0.113.7,"}}, true, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    rest::Request r;
    r.remote_address = "127.0.0.1";
    r.headers = c.headers;
    EXPECT_EQ(client_address(r, c.behind_proxy), c.client) << c.what;
  }
}

}  // namespace
}  // namespace vk::team
