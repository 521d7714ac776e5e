// The frame maps what an endpoint raises to its answer in one place.
#include "backend/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "rest/endpoint.h"
#include "rest/errors.h"

namespace vk::backend {
namespace {

// Raises the failure named by the path segment.
class FailingEndpoint : public rest::Endpoint {
 public:
  rest::Response handle(rest::RequestContext& ctx) override {
    const std::string kind = ctx.path_param("kind");
    if (kind == "refused") throw InvalidInput("各カテゴリーに最低2件以上の学習データが必要です。");
    if (kind == "missing") throw rest::NotFound();
    if (kind == "locked") throw rest::HttpError(423, rest::detail("locked"), "Locked");
    throw std::runtime_error("query parameter 'p_id' is missing");
  }
};

rest::Response get(const std::string& path) {
  rest::RouteTable routes;
  routes.add<FailingEndpoint>("/api/fail/<kind>/", {"GET"});
  Dispatcher dispatcher(std::move(routes), AppPaths{});
  rest::Request request;
  request.method = "GET";
  request.raw_path = request.path = path;
  request.headers = {{"Host", "127.0.0.1:9416"}};
  return dispatcher.handle(request);
}

TEST(Dispatcher, OwnFailuresAnswerJsonOthersThe500Page) {
  struct Case {
    const char* kind;
    int status;
    Json body;  // null: the HTML page
  } cases[] = {
      {"refused", 400, rest::detail("各カテゴリーに最低2件以上の学習データが必要です。")},
      {"missing", 404, rest::detail("見つかりませんでした。")},
      {"locked", 423, rest::detail("locked")},
      {"other", 500, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const rest::Response r = get(std::string("/api/fail/") + c.kind + "/");
    EXPECT_EQ(r.status, c.status);
    if (c.body.is_null()) {
      EXPECT_EQ(r.content_type.rfind("text/html", 0), 0u);
      // The page names the failure by its own type and message.
      EXPECT_NE(r.body.find("runtime_error: query parameter &#x27;p_id&#x27; is missing"),
                std::string::npos)
          << r.body;
    } else {
      EXPECT_EQ(r.content_type, "application/json");
      EXPECT_EQ(Json::parse(r.body), c.body);
    }
  }
}

}  // namespace
}  // namespace vk::backend
