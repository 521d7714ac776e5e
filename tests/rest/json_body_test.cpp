// Request bodies are parsed within bounds: no nesting or size of a body can
// make the server recurse without end or swell far beyond the body.
#include "rest/json_body.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "rest/errors.h"

namespace vk::rest {
namespace {

// `depth` arrays around `inner`, as the value of member "a" of an object
// whose second member is "b" (the object itself counts as one more level).
std::string nested_in_object(std::size_t depth, const std::string& inner = "0") {
  return "{\"a\":" + std::string(depth, '[') + inner + std::string(depth, ']') + ",\"b\":0}";
}

std::string nested_objects(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "{\"k\":";
  s += "1";
  s += std::string(depth, '}');
  return s;
}

// The detail of the 400 answer a refused body gets; empty when it parses.
std::string refusal(const std::string& body) {
  try {
    parse_json_body(body);
    return {};
  } catch (const ParseError& e) {
    EXPECT_EQ(e.status(), 400);
    return e.body().at("detail").get<std::string>();
  }
}

TEST(ParseJsonBody, NestingBeyondTheLimitIsRefusedWhileParsing) {
  struct Case {
    const char* what;
    std::string body;
    bool refused;
  } cases[] = {
      {"50,000 arrays deep (crashed a copy)", nested_in_object(50'000), true},
      {"one level too deep", nested_in_object(kMaxJsonDepth), true},
      {"at the limit", nested_in_object(kMaxJsonDepth - 1), false},
      {"objects at the limit", nested_objects(kMaxJsonDepth), false},
      {"objects one level too deep", nested_objects(kMaxJsonDepth + 1), true},
      {"a bare array at the limit",
       std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), false},
      {"an empty container one level too deep", nested_in_object(kMaxJsonDepth - 1, "{}"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string detail = refusal(c.body);
    if (c.refused) {
      EXPECT_NE(detail.find("nested deeper than 64 levels"), std::string::npos) << detail;
    } else {
      EXPECT_EQ(detail, "");
    }
  }
}

TEST(ParseJsonBody, AllowedBodyParsesToItsValue) {
  Json j = parse_json_body(nested_in_object(kMaxJsonDepth - 1));
  const Json* v = &j.at("a");
  for (std::size_t i = 1; i < kMaxJsonDepth - 1; ++i) v = &v->at(0);
  EXPECT_EQ(v->at(0), 0);
  EXPECT_EQ(j.at("b"), 0);
}

// An array of `n` zeros: n + 1 values.
std::string zeros(std::size_t n) {
  std::string s = "[0";
  for (std::size_t i = 1; i < n; ++i) s += ",0";
  return s + "]";
}

TEST(ParseJsonBody, TooManyValuesAreRefused) {
  EXPECT_NE(refusal(zeros(kMaxJsonValues)).find("more than 1000000 values"), std::string::npos);
  EXPECT_EQ(refusal(zeros(kMaxJsonValues - 1)), "");
}

std::string object_of(std::size_t members) {
  std::string s = "{";
  for (std::size_t i = 0; i < members; ++i) {
    s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  }
  return s + "}";
}

TEST(ParseJsonBody, ObjectsHoldAtMostTheirShareOfMembersEach) {
  EXPECT_EQ(refusal(object_of(kMaxJsonMembers)), "");
  // Each object counts its own: siblings and nested objects at the limit pass.
  EXPECT_EQ(refusal("[" + object_of(kMaxJsonMembers) + "," + object_of(kMaxJsonMembers) + "]"), "");
  EXPECT_EQ(refusal("{\"a\":" + object_of(kMaxJsonMembers) + ",\"b\":1}"), "");
  for (std::size_t n : {kMaxJsonMembers + 1, std::size_t{150'000}}) {
    EXPECT_NE(refusal(object_of(n)).find("an object with more than 1000 members"),
              std::string::npos)
        << n;
  }
  // Members of the same name count as sent.
  std::string same = "{";
  for (std::size_t i = 0; i <= kMaxJsonMembers; ++i) same += (i ? ",\"k\":0" : "\"k\":0");
  EXPECT_NE(refusal(same + "}").find("more than 1000 members"), std::string::npos);
}

TEST(ParseJsonBody, ALongArrayOfObjectsParsesInLinearTime) {
  // A parser that revisits the array after each element takes minutes here.
  std::string body = "[{}";
  for (std::size_t i = 2; i < kMaxJsonValues; ++i) body += ",{}";
  body += "]";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(refusal(body), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(ParseJsonBody, RefusalQuotesOnlyAShortPieceOfTheBody) {
  // A text that never ends: the parser's message would quote all of it.
  std::string detail = refusal("{\"a\":\"" + std::string(1'000'000, 'x'));
  EXPECT_NE(detail.find("JSON parse error - "), std::string::npos);
  EXPECT_LT(detail.size(), 400u) << detail.substr(0, 400);
}

TEST(ParseJsonBody, MalformedBodiesAreParseErrors) {
  for (const char* body : {"{", "[1,]", "{\"a\" 1}", "1e999", "\"\xff\""}) {
    SCOPED_TRACE(body);
    EXPECT_NE(refusal(body), "");
  }
}

}  // namespace
}  // namespace vk::rest
