#include "ai/viewset/predictor_views.h"

#include <gtest/gtest.h>

#include "ai/predictor_manager.h"
#include "ai/viewset/keyword_candidate_view.h"
#include "predictor_fixture.h"
#include "rest/errors.h"
#include "testing/fake_clock.h"

namespace vk::ai {
namespace {

namespace fs = std::filesystem;

class PredictorViewsTest : public testing::PredictorFixture {
 protected:
  // Calls `view` as the server would, with the query `query` and path pk.
  template <typename View>
  rest::Response call(const std::string& method, rest::Pairs query, const std::string& pk = "") {
    rest::Request request;
    request.method = method;
    request.query = std::move(query);
    std::map<std::string, std::string> params;
    if (!pk.empty()) params["pk"] = pk;
    rest::RequestContext ctx(request, paths(), params);
    View view;
    return view.handle(ctx);
  }
  static Json body(const rest::Response& r) { return Json::parse(r.body); }

  std::int64_t trained_perspective() {
    std::int64_t p = perspective();
    pair(category(p, "メール"), "Mail", "Inbox");
    pair(category(p, "文書"), "Word", "報告書");
    for (int i = 0; i < 3; ++i) {
      activity("2025-08-01 09:00:0" + std::to_string(i), "Mail", "Inbox");
      activity("2025-08-01 10:00:0" + std::to_string(i), "Word", "報告書");
    }
    return p;
  }
  // A predictor trained a day earlier, straight through a manager.
  std::int64_t older_predictor(std::int64_t p) {
    vk::testing::FakeClock day_before(*parse_query_datetime("2025-08-20 10:00:00.0"));
    PredictorManager m(predictors(), shared_tokenizer(), day_before);
    return m.create_predictor(db(), p, std::nullopt, std::nullopt).id;
  }
  std::int64_t using_count() {
    return count("SELECT count(*) FROM activities_activitypredictor WHERE \"using\"");
  }
};

TEST_F(PredictorViewsTest, TrainListActivateAndDelete) {
  std::int64_t p = trained_perspective();
  std::string pid = std::to_string(p);
  std::int64_t older = older_predictor(p);

  auto created = call<CreateActivityPredictorView>(
      "POST", {{"p_id", pid}, {"start", "2024-05-01 00:00:00.000000"}});
  ASSERT_EQ(created.status, 201);
  Json rec = body(created);
  EXPECT_EQ(rec["data_start"], "2024-05-01 00:00:00.000000");
  EXPECT_EQ(rec["data_end"], nullptr);
  EXPECT_EQ(rec["using"], false);
  EXPECT_EQ(rec["num_of_labels"], 2);
  std::vector<std::string> keys;
  for (auto it = rec.begin(); it != rec.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "p_id", "name", "created_dtime", "data_start",
                                            "data_end", "num_of_labels", "num_of_learning_data",
                                            "score", "using"}));
  std::int64_t newer = rec["id"];

  Json list = body(call<ActivityPredictorsView>("GET", {{"p_id", pid}}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], newer);  // newest first
  EXPECT_EQ(list[1]["data_start"], nullptr);
  EXPECT_EQ(list[0]["data_start"], "2024-05-01T00:00:00+09:00");
  EXPECT_EQ(body(call<ActivityPredictorsView>("GET", {})).size(), 2u);
  EXPECT_EQ(body(call<ActivityPredictorsView>("GET", {{"p_id", "999"}})), Json::array());

  EXPECT_EQ(body(call<ActivatePredictorView>("PUT", {}, std::to_string(older))), Json::array());
  auto activated = call<ActivatePredictorView>("PATCH", {{"p_id", pid}}, std::to_string(newer));
  EXPECT_EQ(activated.status, 200);
  EXPECT_EQ(using_count(), 1);
  EXPECT_EQ(body(activated)[0]["using"], true);
  EXPECT_EQ(body(activated)[1]["using"], false);
  auto manager = PredictorManager::instance(predictors());
  ASSERT_TRUE(manager->get_predictor(db(), p));

  auto locked = call<DestroyActivityPredictorView>("DELETE", {}, std::to_string(newer));
  EXPECT_EQ(locked.status, 423);
  EXPECT_EQ(locked.body, "");
  EXPECT_EQ(body(call<ActivityPredictorsView>("GET", {})).size(), 2u);
  EXPECT_THROW(call<DestroyActivityPredictorView>("DELETE", {{"p_id", std::to_string(p + 1)}},
                                                  std::to_string(newer)),
               std::runtime_error);

  auto deleted =
      call<DestroyActivityPredictorView>("DELETE", {{"p_id", pid}}, std::to_string(newer));
  EXPECT_EQ(deleted.status, 200);
  ASSERT_EQ(body(deleted).size(), 1u);
  EXPECT_EQ(body(deleted)[0]["id"], older);
  EXPECT_EQ(manager->get_predictor(db(), p), nullptr);
}

TEST_F(PredictorViewsTest, FailuresMapToTheirAnswers) {
  std::int64_t p = trained_perspective();
  std::int64_t id = older_predictor(p);
  // The status the frame answers a failure with.
  auto throws_plain = [](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      auto answer = rest::answer_for(e);
      return answer ? answer->status : 500;
    }
    return 0;
  };
  auto folder_count = [&] {
    auto entries = fs::directory_iterator(predictors());
    return std::distance(fs::begin(entries), fs::end(entries));
  };
  EXPECT_EQ(throws_plain([&] { call<ActivityPredictorsView>("GET", {{"p_id", "x"}}); }), 500);
  EXPECT_EQ(throws_plain([&] { call<CreateActivityPredictorView>("POST", {}); }), 500);

  // A start in another form, or a category with a single learning row:
  // nothing is trained or stored.
  const std::string pid = std::to_string(p);
  EXPECT_EQ(throws_plain([&] {
              call<CreateActivityPredictorView>("POST", {{"p_id", pid}, {"start", "2025-08-01"}});
            }),
            500);
  std::int64_t single = perspective("single");
  pair(category(single, "一回"), "Once", "only");
  activity("2025-08-02 09:00:00", "Once", "only");
  pair(category(single, "三回"), "Mail", "Inbox");
  EXPECT_EQ(throws_plain([&] {
              call<CreateActivityPredictorView>("POST", {{"p_id", std::to_string(single)}});
            }),
            400);
  EXPECT_EQ(folder_count(), 1);
  EXPECT_EQ(count("SELECT count(*) FROM activities_activitypredictor"), 1);
  EXPECT_EQ(throws_plain([&] { call<ActivatePredictorView>("PUT", {}, "999"); }), 404);
  EXPECT_EQ(throws_plain([&] { call<DestroyActivityPredictorView>("DELETE", {}, "abc"); }), 404);

  // A predictor whose files are gone: 500, and no record changes.
  fs::remove_all(predictors());
  EXPECT_EQ(throws_plain([&] { call<ActivatePredictorView>("PUT", {}, std::to_string(id)); }), 500);
  EXPECT_EQ(using_count(), 0);
}

TEST_F(PredictorViewsTest, KeywordCandidates) {
  std::int64_t p = perspective();
  std::int64_t c = category(p, "会議");
  std::int64_t other = category(p, "他");
  pair(c, "Zoom", "定例会議 [議事録]");
  pair(c, "Zoom", "定例会議 [議事録]");
  pair(c, "Zoom", "顧客 [議事録]");
  keyword(c, "Zoom", false);
  keyword(other, "議事録");
  auto r = call<KeywordCandidateView>("GET", {{"category_id", std::to_string(c)}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(body(r), Json::parse(R"([{"word":"議事録","count":3},{"word":"定例会議","count":2}])"));
  EXPECT_EQ(body(call<KeywordCandidateView>("GET",
                                            {{"category_id", std::to_string(c)}, {"max_num", "1"}}))
                .size(),
            1u);
  EXPECT_EQ(body(call<KeywordCandidateView>("GET", {{"category_id", std::to_string(other)}})),
            Json::array());
  for (rest::Pairs q :
       {rest::Pairs{}, rest::Pairs{{"category_id", "999"}}, rest::Pairs{{"category_id", "x"}},
        rest::Pairs{{"category_id", std::to_string(c)}, {"max_num", "1.5"}}}) {
    EXPECT_THROW(call<KeywordCandidateView>("GET", q), std::runtime_error);
  }
}

}  // namespace
}  // namespace vk::ai
