// The one mapping of failures to answers.
#include "rest/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/errors.h"

namespace vk::rest {
namespace {

TEST(AnswerFor, KnownFailuresAnswerTheirStatusAndBody) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    int status;
    Json body;
  } cases[] = {
      {"refused input", [] { throw InvalidInput("足りません。"); }, 400, detail("足りません。")},
      {"validation", [] { throw ValidationError::non_field("x"); }, 400,
       Json{{"non_field_errors", Json::array({"x"})}}},
      {"not found", [] { throw NotFound(); }, 404, detail("見つかりませんでした。")},
      {"any HttpError", [] { throw HttpError(423, detail("locked"), "Locked"); }, 423,
       detail("locked")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.raise();
      FAIL() << "no failure";
    } catch (const std::exception& e) {
      auto answer = answer_for(e);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, c.status);
      EXPECT_EQ(answer->content_type, "application/json");
      EXPECT_EQ(Json::parse(answer->body), c.body);
    }
  }
}

TEST(AnswerFor, OtherFailuresHaveNone) {
  EXPECT_FALSE(answer_for(std::runtime_error("query parameter 'p_id' is missing")));
  EXPECT_FALSE(answer_for(std::logic_error("bug")));
}

}  // namespace
}  // namespace vk::rest
