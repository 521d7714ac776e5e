// NestedPerspectiveSerializer: one perspective as a whole. Its six members,
// then `categories` (by display position, null last, equal positions by id),
// each category with its five members, then `activities` (its registered
// pairs) and `key_words` (its keywords), both in ascending id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vk::db {
class Connection;
}

namespace vk::activities {

class NestedPerspectiveSerializer {
 public:
  // The perspective `id` as JSON text; nothing when no perspective has it.
  static std::optional<std::string> to_json(db::Connection& db, std::int64_t id);
};

}  // namespace vk::activities
