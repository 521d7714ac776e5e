// The dashboard's settings records on /api/SystemSettings/.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/api_test_support.h"

namespace vk::testing {
namespace {

using ::testing::ElementsAre;

constexpr const char* kTemplateRow =
    R"({"id":1,"role":"default","audio_activity_policy":0,"duration_threshold":10,)"
    R"("strokes_threshold":10,"distance_threshold":1000})";

class SystemSettingsTest : public ApiTest {
 protected:
  Reply create(const Json& body) { return post_json("/api/SystemSettings/", body); }
  std::int64_t stored() const { return count_rows("activities_systemsettings"); }
  static std::vector<std::string> members(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items()) out.push_back(k);
    return out;
  }
};

TEST_F(SystemSettingsTest, TemplateHoldsTheDefaultRow) {
  EXPECT_EQ(get("/api/SystemSettings/").body, std::string("[") + kTemplateRow + "]");
  EXPECT_EQ(get("/api/SystemSettings/1/").body, kTemplateRow);
}

TEST_F(SystemSettingsTest, EmptyObjectCreatesARowWithTheDefaults) {
  Reply r = create(Json::object());
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, R"({"id":2,"role":"default","audio_activity_policy":0,"duration_threshold":10,)"
                    R"("strokes_threshold":10,"distance_threshold":1000})");
  EXPECT_EQ(stored(), 2);
  // A POST without any body reads as an empty object too.
  r = send("POST", "/api/SystemSettings/", std::nullopt, "");
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.json()["role"], "default");
}

TEST_F(SystemSettingsTest, MembersSentAreStoredAndTheIdIsIgnored) {
  Reply r = create(
      {{"id", 50}, {"role", " night "}, {"audio_activity_policy", "3"}, {"distance_threshold", 0}});
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_EQ(r.body, R"({"id":2,"role":"night","audio_activity_policy":3,"duration_threshold":10,)"
                    R"("strokes_threshold":10,"distance_threshold":0})");
}

TEST_F(SystemSettingsTest, RuleBreakingSettingsAreRefusedAndNothingIsStored) {
  const std::vector<std::pair<std::string, Json>> cases = {
      {"audio_activity_policy", 4},
      {"audio_activity_policy", -1},
      {"audio_activity_policy", "x"},
      {"audio_activity_policy", nullptr},
      {"role", ""},
      {"role", "   "},
      {"role", std::string(33, 'r')},
      {"role", nullptr},
      {"duration_threshold", 1.5},
      {"strokes_threshold", "ten"},
  };
  for (const auto& [member, value] : cases) {
    SCOPED_TRACE(member + " = " + value.dump());
    Reply r = create({{member, value}});
    EXPECT_EQ(r.status, 400);
    EXPECT_THAT(members(r.json()), ElementsAre(member));
    EXPECT_EQ(patch_json("/api/SystemSettings/1/", {{member, value}}).status, 400);
  }
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(get("/api/SystemSettings/1/").body, kTemplateRow);
}

TEST_F(SystemSettingsTest, LimitsThemselvesAreAccepted) {
  EXPECT_EQ(create({{"role", std::string(32, 'r')}, {"audio_activity_policy", 3}}).status, 201);
  EXPECT_EQ(create({{"role", "r"}, {"audio_activity_policy", 0}}).status, 201);
}

TEST_F(SystemSettingsTest, PatchChangesOnlyTheMembersSentAndDeleteRemovesTheRow) {
  Reply r = patch_json("/api/SystemSettings/1/", {{"audio_activity_policy", 2}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, R"({"id":1,"role":"default","audio_activity_policy":2,"duration_threshold":10,)"
                    R"("strokes_threshold":10,"distance_threshold":1000})");
  EXPECT_EQ(del("/api/SystemSettings/1/").status, 204);
  EXPECT_EQ(get("/api/SystemSettings/").body, "[]");
}

}  // namespace
}  // namespace vk::testing
