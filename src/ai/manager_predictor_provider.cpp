#include "ai/manager_predictor_provider.h"

#include "ai/predictor_manager.h"

namespace vk::ai {

namespace {

class PredictorAdapter : public activities::ActivityPredictor {
 public:
  explicit PredictorAdapter(std::shared_ptr<const Predictor> predictor)
      : predictor_(std::move(predictor)) {}
  activities::Prediction predict(const std::string& text) const override {
    auto [label, probability] = predictor_->predict(text);
    return {label, probability};
  }

 private:
  std::shared_ptr<const Predictor> predictor_;
};

}  // namespace

std::shared_ptr<const activities::ActivityPredictor> ManagerPredictorProvider::get_predictor(
    db::Connection& db, std::int64_t perspective_id) {
  auto predictor = PredictorManager::instance(predictors_dir_)->get_predictor(db, perspective_id);
  if (!predictor) return nullptr;
  return std::make_shared<const PredictorAdapter>(std::move(predictor));
}

}  // namespace vk::ai
