#include "activities/modules/color_info.h"

namespace vk::activities {

const ColorInfo& no_match_colors() {
  static const ColorInfo info{kNoMatchBackground, kPlainStringColor, std::nullopt, std::nullopt,
                              kUndefinedCategory, std::nullopt,      std::nullopt};
  return info;
}

}  // namespace vk::activities
