#include "bootstrap/import_leftovers.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "activities/storage/tables.h"
#include "common/sqlite.h"

namespace vk::bootstrap {
namespace fs = std::filesystem;

int clear_import_leftovers(const AppPaths& paths) {
  auto db = db::Connection::open(paths.db());
  std::vector<std::pair<std::int64_t, std::string>> records;
  {
    auto st = db.prepare("SELECT \"id\", \"contents\" FROM " +
                         db::quote_ident(activities::kFileUpdateHistoryTable) +
                         " WHERE \"contents\" NOT IN (SELECT \"contents\" FROM "
                         "\"system_dbupdatehistory\") ORDER BY \"id\"");
    while (st.step()) records.emplace_back(st.get_int(0), st.get_text(1));
  }
  int mended = 0;
  db::Transaction tx(db);
  auto mark = db.prepare("UPDATE " + db::quote_ident(activities::kFileUpdateHistoryTable) +
                         " SET \"status\" = ? WHERE \"id\" = ?");
  for (const auto& [id, name] : records) {
    const fs::path name_path(name);
    // Stored names are plain file names; anything else is not a copy.
    if (name.empty() || name_path.has_parent_path() || name == "." || name == "..") continue;
    const fs::path copy = paths.media_dir() / name_path;
    std::error_code ec;
    if (!fs::is_regular_file(copy, ec) || !fs::remove(copy, ec)) continue;
    mark.reset();
    mark.bind_all(std::string(kImportInterrupted), id);
    mark.run();
    ++mended;
  }
  mark.reset();
  tx.commit();
  return mended;
}

}  // namespace vk::bootstrap
