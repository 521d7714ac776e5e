// The answer of a perspective model for one record: the category it falls
// into and the colours the dashboard shows it in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::activities {

struct ColorInfo {
  std::string backgroundColor;
  std::string stringColor;
  std::optional<std::int64_t> categoryId;  // none when nothing matched
  std::optional<std::int64_t> eventId;     // the exact pair that matched
  std::string categoryName;
  // Classifier models only.
  std::optional<std::string> fontWeight;
  std::optional<std::string> possibility;  // "87.50%"
};

inline constexpr const char* kNoMatchBackground = "#17192d";
inline constexpr const char* kPlainStringColor = "hsla(0,0%,100%,.7)";
inline constexpr const char* kExactStringColor = "#d8469b";
inline constexpr const char* kUndefinedCategory = "undefined";

// The answer when nothing matches.
const ColorInfo& no_match_colors();

}  // namespace vk::activities
