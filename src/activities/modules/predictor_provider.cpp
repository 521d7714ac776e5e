#include "activities/modules/predictor_provider.h"

#include <atomic>

namespace vk::activities {
namespace {
std::atomic<PredictorProvider*> g_provider{nullptr};
}

void install_predictor_provider(PredictorProvider* provider) { g_provider.store(provider); }
PredictorProvider* predictor_provider() { return g_provider.load(); }

}  // namespace vk::activities
