// How a perspective model reaches the trained text classifier of its
// perspective. The predictor manager installs itself as the provider when
// the server starts; until then no perspective has a predictor in use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vk::db {
class Connection;
}

namespace vk::activities {

struct Prediction {
  std::int64_t label = 0;    // a category id
  double probability = 0.0;  // of that label, 0 to 1
};

class ActivityPredictor {
 public:
  virtual ~ActivityPredictor() = default;
  virtual Prediction predict(const std::string& text) const = 0;
};

class PredictorProvider {
 public:
  virtual ~PredictorProvider() = default;
  // The predictor in use for the perspective, or null when it has none.
  // Throws when the predictor's files cannot be loaded.
  virtual std::shared_ptr<const ActivityPredictor> get_predictor(db::Connection& db,
                                                                 std::int64_t perspective_id) = 0;
};

// The process-wide provider; null (no predictors) until one is installed.
// Installing is meant for start-up, before requests are served.
void install_predictor_provider(PredictorProvider* provider);
PredictorProvider* predictor_provider();

}  // namespace vk::activities
