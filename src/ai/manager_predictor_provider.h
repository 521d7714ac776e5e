// Connects the perspective models to the predictor manager: the provider the
// server installs at start-up (activities::install_predictor_provider) so that
// classifier perspectives categorise with their active predictor.
#pragma once

#include <filesystem>

#include "activities/modules/predictor_provider.h"

namespace vk::ai {

class ManagerPredictorProvider : public activities::PredictorProvider {
 public:
  // `predictors_dir`: the predictors folder of the application data directory.
  explicit ManagerPredictorProvider(std::filesystem::path predictors_dir)
      : predictors_dir_(std::move(predictors_dir)) {}

  // PredictorManager::get_predictor of the process's manager for the folder.
  std::shared_ptr<const activities::ActivityPredictor> get_predictor(
      db::Connection& db, std::int64_t perspective_id) override;

 private:
  const std::filesystem::path predictors_dir_;
};

}  // namespace vk::ai
