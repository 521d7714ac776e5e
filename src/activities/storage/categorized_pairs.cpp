#include "activities/storage/categorized_pairs.h"

#include "activities/storage/tables.h"

namespace vk::activities {

std::vector<CategorizedPair> categorized_pairs(db::Connection& db, std::int64_t perspective_id) {
  auto st = db.prepare(
      "SELECT a.\"id\", a.\"category_id\", c.\"name\", a.\"app\", a.\"title\" FROM " +
      db::quote_ident(kCategorizedActivityTable) + " a JOIN " + db::quote_ident(kCategoryTable) +
      " c ON c.\"id\" = a.\"category_id\" WHERE c.\"perspective_id\" = ?1"
      " ORDER BY a.\"id\"");
  st.bind(1, perspective_id);
  std::vector<CategorizedPair> out;
  while (st.step()) {
    out.push_back({st.get_int(0), st.get_int(1), st.get_text(2), st.get_text(3), st.get_text(4)});
  }
  return out;
}

}  // namespace vk::activities
