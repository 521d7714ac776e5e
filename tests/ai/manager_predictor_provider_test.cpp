#include "ai/manager_predictor_provider.h"

#include <gtest/gtest.h>

#include "activities/modules/perspective_model.h"
#include "activities/storage/activity_record.h"
#include "ai/predictor_manager.h"
#include "predictor_fixture.h"

namespace vk::ai {
namespace {

class ManagerPredictorProviderTest : public testing::PredictorFixture {
 protected:
  ~ManagerPredictorProviderTest() override { activities::install_predictor_provider(nullptr); }
};

activities::ActivityRecord record(const std::string& app, const std::string& title) {
  activities::ActivityRecord r;
  r.app = app;
  r.title = title;
  r.duration = 60;
  return r;
}

// A classifier perspective categorises an unregistered text with its active
// predictor, and with nothing once the predictor is deleted.
TEST_F(ManagerPredictorProviderTest, ClassifierPerspectiveUsesTheActivePredictor) {
  std::int64_t p = perspective();
  std::int64_t mail = category(p, "メール");
  pair(mail, "Mail", "Inbox 受信");
  pair(category(p, "文書"), "Word", "報告書 作成");
  for (int i = 0; i < 4; ++i) {
    activity("2025-08-01 09:00:0" + std::to_string(i), "Mail", "Inbox 受信");
    activity("2025-08-01 10:00:0" + std::to_string(i), "Word", "報告書 作成");
  }
  ManagerPredictorProvider provider(predictors());
  activities::install_predictor_provider(&provider);
  auto manager = PredictorManager::instance(predictors());
  EXPECT_EQ(provider.get_predictor(db(), p), nullptr);

  auto trained = manager->create_predictor(db(), p, std::nullopt, std::nullopt);
  manager->activate_predictor(p, *trained.name);
  auto model = activities::ModelCreator::create(db(), p);
  const auto& colors = model->get_colors(record("Mail", "Inbox"));
  EXPECT_EQ(colors.categoryId, mail);
  EXPECT_EQ(colors.categoryName, "メール");
  ASSERT_TRUE(colors.possibility);
  EXPECT_EQ(colors.possibility->back(), '%');

  ASSERT_TRUE(manager->delete_predictor(db(), p, *trained.name));
  auto after = activities::ModelCreator::create(db(), p);
  EXPECT_EQ(after->get_colors(record("Mail", "Inbox")).categoryId, std::nullopt);
}

}  // namespace
}  // namespace vk::ai
