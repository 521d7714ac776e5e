// The (app, title) pairs the user registered to categories, as the analyses
// read them.
// Thread rule: none of its own; a connection is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/sqlite.h"

namespace vk::activities {

struct CategorizedPair {
  std::int64_t id = 0;
  std::int64_t category_id = 0;
  std::string category_name;
  std::string app;
  std::string title;
};

// The pairs registered to the categories of perspective `perspective_id`, by
// ascending id; absent texts read as "".
std::vector<CategorizedPair> categorized_pairs(db::Connection& db, std::int64_t perspective_id);

}  // namespace vk::activities
