// The user's definitions: perspectives, their categories, and the
// application/title pairs and keywords registered to each category.
#pragma once

#include <cstdint>

#include "activities/storage/tables.h"
#include "rest/record_kind.h"

namespace vk::db {
class Connection;
}

namespace vk::activities {

// The ORDER BY terms of lists ordered by display position: smaller `index`
// first, null last, equal positions by ascending id.
inline constexpr const char* kByIndexOrder = "\"index\" IS NULL, \"index\", \"id\"";

// Perspective: id, name, color, use_def_color, index, categorize_model.
const rest::RecordKind& perspective_kind();
// Category: id, perspective, name, color, index.
const rest::RecordKind& category_kind();
// CategorizedActivity: id, category, app, title.
const rest::RecordKind& categorized_activity_kind();
// CategorizedKeyWord: id, category, word, positive.
const rest::RecordKind& categorized_keyword_kind();

// Delete one record together with everything that depends on it: a
// perspective takes its categories, a category its pairs, keywords and
// evaluation pairs. Dependants are removed explicitly rather than left to the
// schema, so files whose tables lack cascading references behave the same.
// A missing id deletes nothing. The caller holds the transaction.
void delete_perspective(db::Connection& db, std::int64_t id);
void delete_category(db::Connection& db, std::int64_t id);

}  // namespace vk::activities
