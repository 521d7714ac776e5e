// The activity record endpoints /api/Activity/ and /api/Activity/<id>/: the
// record JSON in both directions and the input rules of every member.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;

// Text of n copies of a three-byte character.
std::string japanese(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "あ";
  return s;
}

// One member sent with a value, and what the record answers for it.
struct MemberCase {
  std::string member;
  Json sent;
  Json answered;  // null: refused under the member
};

class ActivityRecordsTest : public ApiTest {
 protected:
  // Posts each case as a record of its own minute: a refused case must answer
  // 400 under its member alone, an accepted one 201 with the member as
  // `answered`, then `accepted` checks it further.
  void expect_member_cases(
      const std::vector<MemberCase>& cases,
      const std::function<void(const MemberCase&, const Json& answered)>& accepted) {
    int minute = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.member + " = " + c.sent.dump().substr(0, 40));
      char start[32];
      std::snprintf(start, sizeof start, "2024-05-01 09:%02d:00", minute++);
      Reply r = create(with(c.member, c.sent, start));
      if (c.answered.is_null()) {
        EXPECT_EQ(r.status, 400);
        EXPECT_THAT(error_members(r), ElementsAre(c.member));
      } else {
        ASSERT_EQ(r.status, 201) << r.body;
        EXPECT_EQ(r.json()[c.member], c.answered);
        accepted(c, r.json()[c.member]);
      }
    }
  }
  Reply create(const Json& body) { return post_json("/api/Activity/", body); }
  // A record body with one member replaced.
  static Json with(const std::string& member, const Json& value,
                   const std::string& start = "2024-05-01 09:00:00") {
    Json body = activity_body(start);
    body[member] = value;
    return body;
  }
  std::vector<std::string> error_members(const Reply& r) {
    std::vector<std::string> out;
    Json j = r.json();
    if (!j.is_object()) return out;
    for (const auto& [k, v] : j.items()) {
      EXPECT_TRUE(v.is_array() && !v.empty() && v[0].is_string()) << r.body;
      out.push_back(k);
    }
    return out;
  }
  std::optional<std::string> stored_start() const {
    return query_text("SELECT start_time FROM activities_activity");
  }
  void clear() { open_db().exec("DELETE FROM activities_activity"); }
  std::int64_t stored() const { return count_rows("activities_activity"); }
};

TEST_F(ActivityRecordsTest, CreateAnswersTheStoredRecordWithExactlyItsMembersInOrder) {
  Json body = activity_body("2024-05-01 09:00:00", "report", "editor");
  body["id"] = 99;
  body["unknown"] = "ignored";
  Reply r = create(body);
  ASSERT_EQ(r.status, 201) << r.body;
  const std::string record =
      R"({"start_time":"2024-05-01T09:00:00+09:00","duration":60,"distance_x":1.5,)"
      R"("distance_y":0.0,"strokes":3,"scrolls":4,"app":"editor","title":"report"})";
  EXPECT_EQ(r.body, record);
  EXPECT_EQ(get("/api/Activity/").body, "[" + record + "]");
  EXPECT_EQ(query_text("SELECT id FROM activities_activity"), "1");
}

TEST_F(ActivityRecordsTest, StartTimeIsReadInItsZoneAndStoredInUtc) {
  struct Case {
    std::string sent, stored, answered;
  };
  const std::vector<Case> cases = {
      {"2024-05-01 09:00:00.5", "2024-05-01 00:00:00.500000", "2024-05-01T09:00:00.500000+09:00"},
      {"2024-05-01T00:00:00Z", "2024-05-01 00:00:00", "2024-05-01T09:00:00+09:00"},
      {"2024-05-01T09:00", "2024-05-01 00:00:00", "2024-05-01T09:00:00+09:00"},
      {"2024-05-01 09:00:00.000000", "2024-05-01 00:00:00", "2024-05-01T09:00:00+09:00"},
      {"2024-05-01", "2024-04-30 15:00:00", "2024-05-01T00:00:00+09:00"},
      {"2024-05-01 02:00:00+02", "2024-05-01 00:00:00", "2024-05-01T09:00:00+09:00"},
      {"2024-05-01T05:30:00.123456+0530", "2024-05-01 00:00:00.123456",
       "2024-05-01T09:00:00.123456+09:00"},
      {"2024-04-30T19:00:00-05:00", "2024-05-01 00:00:00", "2024-05-01T09:00:00+09:00"},
      {"2024-05-01 09:00:00.000001+09:00", "2024-05-01 00:00:00.000001",
       "2024-05-01T09:00:00.000001+09:00"},
      {"2024-12-31 23:59:59.99", "2024-12-31 14:59:59.990000", "2024-12-31T23:59:59.990000+09:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    Reply r = create(with("start_time", c.sent));
    ASSERT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(r.json()["start_time"], c.answered);
    EXPECT_EQ(stored_start(), c.stored);
    clear();
  }
}

TEST_F(ActivityRecordsTest, MalformedStartTimeIsRefused) {
  for (const Json& sent :
       {Json("2024-05-01T09"), Json("2024/05/01 09:00"), Json("2024-05-01 09:00:00.1234567"),
        Json("2024-13-01 09:00"), Json("2024-02-30"), Json("2024-05-01 25:00"),
        Json("2024-05-01 09:00 +09:00 x"), Json("yesterday"), Json(""), Json(20240501),
        Json(nullptr)}) {
    SCOPED_TRACE(sent.dump());
    Reply r = create(with("start_time", sent));
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(error_members(r), ElementsAre("start_time"));
  }
  EXPECT_EQ(stored(), 0);
}

TEST_F(ActivityRecordsTest, SameInstantWrittenInAnotherZoneIsADuplicate) {
  ASSERT_EQ(create(with("start_time", "2024-05-01T00:00:00Z")).status, 201);
  Reply again = create(with("start_time", "2024-05-01 09:00:00+09:00"));
  EXPECT_EQ(again.status, 400);
  EXPECT_THAT(error_members(again), ElementsAre("start_time"));
  EXPECT_EQ(stored(), 1);
}

TEST_F(ActivityRecordsTest, NumbersAreReadByTheirMemberRules) {
  const std::vector<MemberCase> cases = {
      {"duration", 12, 12},
      {"duration", 12.0, 12},
      {"duration", "12", 12},
      {"duration", " 12 ", 12},
      {"duration", -5, -5},
      {"duration", 9007199254740993LL, 9007199254740993LL},
      {"duration", 12.5, nullptr},
      {"duration", "12.5", nullptr},
      {"duration", "twelve", nullptr},
      {"duration", true, nullptr},
      {"duration", Json::array({12}), nullptr},
      {"duration", nullptr, nullptr},
      {"strokes", 1e3, 1000},
      {"scrolls", "7", 7},
      {"distance_x", 3, 3.0},
      {"distance_x", "2.5", 2.5},
      {"distance_y", -0.25, -0.25},
      {"distance_y", "far", nullptr},
      {"distance_y", nullptr, nullptr},
  };
  expect_member_cases(cases, [](const MemberCase& c, const Json& answered) {
    EXPECT_EQ(answered.is_number_float(), c.answered.is_number_float());
  });
}

TEST_F(ActivityRecordsTest, TextsAreTrimmedAndCountedInCharacters) {
  const std::vector<MemberCase> cases = {
      {"title", "  word  ", "word"},
      {"title", "\u3000\u00a0word\u2003\t\n", "word"},
      {"title", "in  between", "in  between"},
      {"title", "   ", nullptr},
      {"title", "\u3000", nullptr},
      {"title", "", nullptr},
      {"title", nullptr, nullptr},
      {"title", Json::object(), nullptr},
      {"app", 12345, "12345"},
      {"app", 1.5, "1.5"},
      {"app", japanese(128), japanese(128)},
      {"app", " " + japanese(128) + " ", japanese(128)},
      {"app", japanese(129), nullptr},
      {"title", japanese(256), japanese(256)},
      {"title", japanese(257), nullptr},
  };
  expect_member_cases(cases, [this](const MemberCase& c, const Json&) {
    EXPECT_EQ(query_text("SELECT " + c.member + " FROM activities_activity ORDER BY id DESC"),
              c.answered.get<std::string>());
  });
}

TEST_F(ActivityRecordsTest, EveryMissingMemberIsReported) {
  Reply r = create(Json::object());
  EXPECT_EQ(r.status, 400);
  EXPECT_THAT(error_members(r), ElementsAre("start_time", "duration", "distance_x", "distance_y",
                                            "strokes", "scrolls", "app", "title"));
}

TEST_F(ActivityRecordsTest, BodyThatIsNotAnObjectIsRefusedUnderNonFieldErrors) {
  for (const Json& body :
       {Json::array({activity_body("2024-05-01 09:00:00")}), Json("text"), Json(5)}) {
    SCOPED_TRACE(body.dump().substr(0, 40));
    Reply r = create(body);
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(error_members(r), ElementsAre("non_field_errors"));
  }
  EXPECT_EQ(stored(), 0);
}

TEST_F(ActivityRecordsTest, ListHoldsEveryRowBlankPeriodsIncludedInIdOrder) {
  insert_activities({{.start = "2024-05-01 10:00:00"},
                     {.start = "2024-05-01 09:00:00"},
                     {.start = "2024-05-01 11:00:00", .title = "blank"}});
  Json list = get("/api/Activity/").json();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["start_time"], "2024-05-01T10:00:00+09:00");
  EXPECT_EQ(list[1]["start_time"], "2024-05-01T09:00:00+09:00");
  EXPECT_EQ(list[2]["title"], "blank");
}

TEST_F(ActivityRecordsTest, RetrieveAnswersTheRecordOfThatId) {
  insert_activities({{.start = "2024-05-01 10:00:00", .title = "first"},
                     {.start = "2024-05-01 09:00:00.25", .duration = 5, .title = "second"}});
  Reply r = get("/api/Activity/2/");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body,
            R"({"start_time":"2024-05-01T09:00:00.250000+09:00","duration":5,"distance_x":0.0,)"
            R"("distance_y":0.0,"strokes":0,"scrolls":0,"app":"editor","title":"second"})");
}

TEST_F(ActivityRecordsTest, PutReplacesTheRecordAndNeedsEveryMember) {
  insert_activity({.start = "2024-05-01 09:00:00"});
  Json full = activity_body("2024-05-02 10:00:00", "new title", "new app", 30);
  Reply r = put_json("/api/Activity/1/", full);
  ASSERT_EQ(r.status, 200) << r.body;
  Json expected = full;
  expected["start_time"] = "2024-05-02T10:00:00+09:00";
  EXPECT_EQ(r.json(), expected);
  EXPECT_EQ(get("/api/Activity/1/").json(), r.json());

  Json partial = Json{{"title", "only this"}};
  Reply refused = put_json("/api/Activity/1/", partial);
  EXPECT_EQ(refused.status, 400);
  EXPECT_THAT(error_members(refused), ElementsAre("start_time", "duration", "distance_x",
                                                  "distance_y", "strokes", "scrolls", "app"));
  EXPECT_EQ(get("/api/Activity/1/").json()["title"], "new title");
}

TEST_F(ActivityRecordsTest, PatchChangesOnlyTheMembersSent) {
  insert_activity({.start = "2024-05-01 09:00:00", .duration = 40, .title = "old"});
  Json before = get("/api/Activity/1/").json();
  Reply r = patch_json("/api/Activity/1/", {{"title", "  new  "}, {"strokes", "9"}});
  ASSERT_EQ(r.status, 200) << r.body;
  before["title"] = "new";
  before["strokes"] = 9;
  EXPECT_EQ(r.json(), before);
  EXPECT_EQ(get("/api/Activity/1/").json(), before);

  EXPECT_EQ(patch_json("/api/Activity/1/", {{"duration", 1.5}}).status, 400);
  EXPECT_EQ(get("/api/Activity/1/").json(), before);
}

TEST_F(ActivityRecordsTest, UpdateMayKeepItsOwnStartTimeButNotTakeAnothers) {
  insert_activities({{.start = "2024-05-01 09:00:00"}, {.start = "2024-05-01 10:00:00"}});
  EXPECT_EQ(patch_json("/api/Activity/1/", {{"start_time", "2024-05-01T00:00:00Z"}}).status, 200);
  EXPECT_EQ(put_json("/api/Activity/1/", activity_body("2024-05-01 09:00:00", "kept")).status, 200);

  for (const Json& other : {Json("2024-05-01 10:00:00"), Json("2024-05-01T01:00:00Z")}) {
    Reply r = patch_json("/api/Activity/1/", {{"start_time", other}});
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(error_members(r), ElementsAre("start_time"));
  }
  EXPECT_EQ(query_text("SELECT start_time FROM activities_activity WHERE id = 1"),
            "2024-05-01 00:00:00");
}

TEST_F(ActivityRecordsTest, DeleteAnswersNoContentAndRemovesTheRecord) {
  insert_activities({{.start = "2024-05-01 09:00:00"}, {.start = "2024-05-01 10:00:00"}});
  Reply r = del("/api/Activity/1/");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(get("/api/Activity/1/").status, 404);
  EXPECT_EQ(del("/api/Activity/1/").status, 404);
}

TEST_F(ActivityRecordsTest, MissingOrNonNumericIdAnswersNotFound) {
  insert_activity({.start = "2024-05-01 09:00:00"});
  for (const std::string id : {"12345", "abc", "0", "-1", "1x"}) {
    for (const std::string method : {"GET", "PUT", "PATCH", "DELETE"}) {
      SCOPED_TRACE(method + " " + id);
      std::optional<std::string> body;
      if (method == "PUT" || method == "PATCH") body = dump_compact(activity_body("2024-06-01"));
      Reply r = send(method, "/api/Activity/" + id + "/", body);
      EXPECT_EQ(r.status, 404);
      EXPECT_TRUE(r.json().contains("detail")) << r.body;
    }
  }
  EXPECT_EQ(get("/api/Activity/1/").json()["start_time"], "2024-05-01T09:00:00+09:00");
}

}  // namespace
}  // namespace vk::testing
